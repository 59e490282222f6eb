#include "Wrenlib/Net/FileProtocol.h"

#include <utility>

#include "Wrenlib/Net/internal/FileProtocol.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace Wrenlib {
namespace CRM {

namespace {

using Wrenlib::TML::Stream;

// Index = position. Only "PR", "SV", "ACC" and "PW" are read or written; the
// other positions hold keys of this library's own, so that the four keep
// their indices. Never reorder or remove an entry.
const char* const kKeys[] = {
    "crm0",  "crm1",  "crm2",  "crm3",  "crm4",  "crm5",  "crm6",  "crm7",  "crm8",
    "crm9",  "crm10", "crm11", "crm12", "PR",    "SV",    "ACC",   "PW",    "crm17",
    "crm18", "crm19", "crm20", "crm21", "crm22", "crm23", "crm24", "crm25", "crm26",
    "crm27", "crm28", "crm29", "crm30", "crm31", "crm32", "crm33",
};
static_assert(sizeof kKeys / sizeof kKeys[0] == Keywords::kCount, "34 keywords");

// This unit's object of the table, built when the library loads and filled
// on its first look-up.
const Keywords& Table() {
  static const Keywords table;
  return table;
}
[[maybe_unused]] const bool table_built_at_load = (Table(), true);

}  // namespace

void Keywords::Init() const { Insert(kKeys); }

const char* Keywords::Key(int index) { return kKeys[index]; }

namespace FileProtocol {

void QueryResponse::clear() {
  protocol.clear();
  server.clear();
  account.reset();
  password.reset();
}

bool QueryResponse::fromStream(const Stream& stream) {
  clear();
  return Wrenlib::TML::values::ReadRecords(stream, Table(), [this](const Stream::block& found) {
    switch (found.index) {
      case Keywords::kProtocol:
        protocol = found.ReadString();
        break;
      case Keywords::kServer:
        server = found.ReadString();
        break;
      case Keywords::kAccount:
        account = found.ReadString();
        break;
      case Keywords::kPassword:
        password = found.ReadString();
        break;
      default:
        break;
    }
  });
}

Stream QueryResponse::toStream() const {
  Stream stream;
  // Write skips empty values, which leaves out an empty protocol or server
  // and an account or password that is present but empty.
  stream.Write(Keywords::Key(Keywords::kProtocol), protocol);
  stream.Write(Keywords::Key(Keywords::kServer), server);
  if (account) stream.Write(Keywords::Key(Keywords::kAccount), *account);
  if (password) stream.Write(Keywords::Key(Keywords::kPassword), *password);
  return stream;
}

namespace detail {

std::string MaskPassword(const std::string& answer) {
  static const std::string kMasked =
      std::string("{") + Keywords::Key(Keywords::kPassword) + ":3}***";
  const Stream stream(answer);
  std::string masked;
  std::size_t copied = 0;
  for (;;) {
    // The header of the record that Find returns begins at the first "{"
    // from the cursor.
    const std::size_t from = static_cast<std::size_t>(stream.GetCursor());
    const Stream::block found = stream.Find(Table(), true);
    if (found.index == -1 && stream.AtEnd()) break;
    if (found.index != Keywords::kPassword) continue;
    const std::size_t header = answer.find('{', from);
    masked.append(answer, copied, header - copied);
    masked += kMasked;
    copied = found.end < answer.size() ? static_cast<std::size_t>(found.end) : answer.size();
  }
  if (copied == 0) return answer;
  masked.append(answer, copied, std::string::npos);
  return masked;
}

}  // namespace detail
}  // namespace FileProtocol
}  // namespace CRM
}  // namespace Wrenlib
