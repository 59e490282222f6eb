// The file-protocol answer on any text: reading never crashes; the record
// it writes reads back to the same response (an account or password that
// is present but empty is not written, so it reads back absent) and is
// written again byte for byte; the masked log form of the text holds no
// password but "***".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Net/FileProtocol.h"
#include "Wrenlib/Net/internal/FileProtocol.h"

namespace {

using Wrenlib::CRM::FileProtocol::QueryResponse;
using Wrenlib::TML::Stream;

std::optional<std::string> Written(const std::optional<std::string>& value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  QueryResponse response;
  Check(response.fromStream(Stream(text)), "fromStream gives true");

  const std::string written = response.toStream().GetText();
  QueryResponse again;
  again.fromStream(Stream(written));
  Check(again.protocol == response.protocol, "protocol reads back");
  Check(again.server == response.server, "server reads back");
  Check(again.account == Written(response.account), "account reads back");
  Check(again.password == Written(response.password), "password reads back");
  Check(again.toStream().GetText() == written, "written again byte for byte");

  QueryResponse masked;
  masked.fromStream(Stream(Wrenlib::CRM::FileProtocol::detail::MaskPassword(text)));
  Check(!masked.password || *masked.password == "***", "the masked text shows no password");
  return 0;
}
