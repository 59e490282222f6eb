// Calls functions of each installed library and checks the results. The
// compression round trip needs the compression module that Wrenlib loads
// from its private folder beside its own installed file; the drive mapping
// is the platform configuration a host may set.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Types/Base/StringHelpers.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/API/Failures.h"
#include "Wrenlib/Net/Compress.h"

int main() {
  const std::string trimmed = TypesDll::String::trim("  installed  ");
  const std::string code = API::Failures::getCode(API::Failure(10002));
  const std::vector<unsigned char> zeros(1000, 0);
  unsigned char* compressed = nullptr;
  unsigned char* expanded = nullptr;
  const uint32_t length = Wrenlib::Compress::Zlib::Compress(zeros.data(), 1000, compressed);
  const uint32_t expanded_length =
      length > 0 ? Wrenlib::Compress::Zlib::Decompress(compressed, length, expanded) : 0;
  const bool round_trip =
      expanded_length == 1000 && std::vector<unsigned char>(expanded, expanded + 1000) == zeros;
  delete[] compressed;
  delete[] expanded;
  const bool unmapped = platform::ToNativePath(std::string("D:\\a\\b.txt")).empty();
  platform::SetDriveRoot(L'D', "/srv/d");
  const std::string mapped = platform::ToNativePath(std::string("D:\\a\\b.txt"));
  std::printf("%s|%s|%u|%s\n", trimmed.c_str(), code.c_str(), expanded_length, mapped.c_str());
  const bool ok = trimmed == "installed" && code == "W10002: Building not found" && round_trip &&
                  unmapped && mapped == "/srv/d/a/b.txt";
  return ok ? 0 : 1;
}
