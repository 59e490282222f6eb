// Calls functions of each installed library and checks the results. The
// compression round trip needs the compression module that Wrenlib loads
// from its own installed folder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Types/Base/StringHelpers.h"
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
  std::printf("%s|%s|%u\n", trimmed.c_str(), code.c_str(), expanded_length);
  return trimmed == "installed" && code == "W10002: Building not found" && round_trip ? 0 : 1;
}
