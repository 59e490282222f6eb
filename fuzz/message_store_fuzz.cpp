// Arbitrary bytes as a diagnostic message store file. The file is read
// twice, through the binary file handle's memory state and its file state
// (an anonymous in-memory file), as the store's first-use load reads it.
// Invariants: nothing crashes; both reads agree; at most 10000 messages
// load and their texts together are no longer than the input; and the
// messages, saved again, load back the same from a whole file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "Types/Base/FileID.h"
#include "Types/Base/MessageStore.h"
#include "Types/Base/internal/MessageStore.h"

namespace {

using TypesDll::VELFileID;
using TypesDll::Log::VELMessage;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Every record is younger than 48 hours at this time unless the input says
// otherwise; a fixed time keeps runs reproducible.
constexpr std::int64_t kNow = 1796367909;

bool Same(const std::deque<VELMessage>& a, const std::deque<VELMessage>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || a[i].time != b[i].time || a[i].theme != b[i].theme ||
        a[i].priority != b[i].priority) {
      return false;
    }
  }
  return true;
}

bool LoadFromFile(const std::uint8_t* data, std::size_t size, std::deque<VELMessage>& messages) {
  const int fd = ::memfd_create("store", MFD_CLOEXEC);
  Require(fd >= 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    Require(n > 0);
    done += static_cast<std::size_t>(n);
  }
  Require(::lseek(fd, 0, SEEK_SET) == 0);
  VELFileID file;
  file = fd;
  const bool ok = TypesDll::Log::detail::LoadStoreFile(file, kNow, messages);
  Require(file.Close());
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::deque<VELMessage> fromMemory;
  bool memoryOk = false;
  {
    VELFileID memory;
    memory.Open(nullptr, VELFileID::eRead, static_cast<std::uint32_t>(size), data);
    memoryOk = TypesDll::Log::detail::LoadStoreFile(memory, kNow, fromMemory);
    if (size != 0) Require(memory.Close());
  }
  std::deque<VELMessage> fromFile;
  const bool fileOk = LoadFromFile(data, size, fromFile);
  Require(memoryOk == fileOk);
  Require(Same(fromMemory, fromFile));
  Require(fromMemory.size() <= 10000);
  std::size_t textBytes = 0;
  for (const VELMessage& message : fromMemory) textBytes += message.text.size();
  Require(textBytes <= size);

  std::vector<std::uint8_t> bytes;
  VELFileID out;
  Require(out.Create(nullptr, nullptr, true, &bytes));
  const std::int32_t version = 1;
  const std::uint64_t count = fromMemory.size();
  Require(out.Write(&version, sizeof version) && out.Write(&count, sizeof count));
  for (const VELMessage& message : fromMemory) Require(message.Save(out));
  Require(out.Close());
  std::deque<VELMessage> again;
  VELFileID reader;
  reader.Open(nullptr, VELFileID::eRead, static_cast<std::uint32_t>(bytes.size()), bytes.data());
  Require(TypesDll::Log::detail::LoadStoreFile(reader, kNow, again));
  Require(Same(fromMemory, again));
  return 0;
}
