// Name-pair list files: any bytes through the list reader.
//
// Invariants: no crash and no allocation beyond what the bytes can hold (a
// record takes at least 25 bytes); a list that reads is written again in
// full, and that reads back with the same texts, hashes and flags; when no
// text holds a zero character the new bytes equal the ones the reader took.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Types/Base/FileID.h"
#include "Wrenlib/Tools/NamePairs.h"
#include "Wrenlib/Tools/internal/NamePairs.h"

namespace {

using TypesDll::VELFileID;
using Wrenlib::Translat::NamePairW;

// Reads a list from a memory block; the array owned.
bool ReadFrom(const void* data, std::size_t size, std::unique_ptr<NamePairW[]>& pairs, int& count,
              std::int64_t* used) {
  VELFileID file;
  if (!file.Open(nullptr, VELFileID::eRead, static_cast<std::uint32_t>(size), data)) return false;
  NamePairW* list = nullptr;
  const bool ok = Wrenlib::Translat::readList(file, list, count);
  pairs.reset(list);
  if (used != nullptr) *used = file.GetCurrentPosition();
  file.Close();
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  std::unique_ptr<NamePairW[]> pairs;
  int count = -1;
  std::int64_t used = 0;
  if (!ReadFrom(data, size, pairs, count, &used)) {
    Check(!pairs, "no list after a failure");
    Check(count == -1, "the count stays after a failure");
    return 0;
  }
  Check(count >= 0 && static_cast<std::uint64_t>(count) * 25 + 8 <= size, "the count fits");
  Check((count == 0) == !pairs, "a list exactly when there are pairs");

  std::vector<std::uint8_t> bytes;
  VELFileID out;
  out.Create(nullptr, nullptr, true, &bytes);
  const std::uint64_t stored = static_cast<std::uint64_t>(count);
  bool written = out.Write(&stored, sizeof stored);
  for (int i = 0; i < count; ++i) written = pairs[i].WriteBin(out) && written;
  out.Close();
  Check(written, "a list that reads is written again");

  std::unique_ptr<NamePairW[]> again;
  int countAgain = -1;
  Check(ReadFrom(bytes.data(), bytes.size(), again, countAgain, nullptr), "the new bytes read");
  Check(countAgain == count, "the same count");
  for (int i = 0; i < count; ++i) {
    const NamePairW& a = pairs[i];
    const NamePairW& b = again[i];
    Check(std::wcscmp(a.m_engW.get(), b.m_engW.get()) == 0, "English wide text");
    Check(std::wcscmp(a.m_natW.get(), b.m_natW.get()) == 0, "native wide text");
    Check(std::strcmp(a.m_eng.get(), b.m_eng.get()) == 0, "English narrow text");
    Check(std::strcmp(a.m_nat.get(), b.m_nat.get()) == 0, "native narrow text");
    Check(a.m_engHash == b.m_engHash && a.m_natHash == b.m_natHash, "hashes");
    Check(a.m_flag == b.m_flag, "flag");
  }
  // A text is written up to its first zero, so one holding a zero comes out
  // shorter; otherwise the bytes are the ones the reader took.
  const std::uint64_t took = static_cast<std::uint64_t>(used);
  Check(bytes.size() <= took, "never longer than the bytes read");
  if (bytes.size() == took) {
    Check(std::memcmp(bytes.data(), data, bytes.size()) == 0, "the same bytes");
  }
  return 0;
}
