// The texts that reach the telemetry files from the store: any text is
// written as a JSON string that reads back to the same UTF-16 units, and a
// day text read from a date key gives -1 or a time in the local-time range
// whose day text reads back to the same time. The extension and build of
// a text are pieces of it.
#include <stdlib.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "WideInput.h"
#include "Wrenlib/Telemetry/Aggregation.h"
#include "Wrenlib/Telemetry/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/Aggregation.h"
#include "Wrenlib/Telemetry/internal/JsonFiles.h"
#include "Wrenlib/Telemetry/internal/JsonTree.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 units of the bytes of a written JSON string (quotes removed).
bool Unescape(const std::string& bytes, std::wstring* units) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == '"' || c == '/') return false;
    if (c != '\\') {
      units->push_back(static_cast<wchar_t>(c));
      continue;
    }
    if (++i >= bytes.size()) return false;
    switch (bytes[i]) {
      case 'b':
        units->push_back(L'\b');
        break;
      case 'f':
        units->push_back(L'\f');
        break;
      case 'n':
        units->push_back(L'\n');
        break;
      case 'r':
        units->push_back(L'\r');
        break;
      case 't':
        units->push_back(L'\t');
        break;
      case '"':
      case '/':
      case '\\':
        units->push_back(static_cast<wchar_t>(bytes[i]));
        break;
      case 'u': {
        if (i + 4 >= bytes.size()) return false;
        int unit = 0;
        for (int k = 1; k <= 4; ++k) {
          const int digit = HexDigit(bytes[i + k]);
          if (digit < 0) return false;
          unit = unit * 16 + digit;
        }
        units->push_back(static_cast<wchar_t>(unit));
        i += 4;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool zone = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
  }();
  (void)zone;

  const std::wstring wide = DecodeWideInput(data, size);
  Telemetrics::JsonTree tree;
  tree.put_wide("k", wide);
  const std::string written = tree.write();
  const std::string head = "{\r\n    \"k\": \"";
  const std::string tail = "\"\r\n}\r\n";
  Check(written.size() >= head.size() + tail.size() && written.compare(0, head.size(), head) == 0 &&
            written.compare(written.size() - tail.size(), tail.size(), tail) == 0,
        "a one-member tree has the object's layout");
  std::wstring units;
  Check(Unescape(written.substr(head.size(), written.size() - head.size() - tail.size()), &units),
        "a written string holds only its byte forms");
  Check(units == wide, "a written string reads back to its units");

  const std::wstring extension = Telemetrics::file_name_extension(wide);
  Check(extension.empty() ||
            (extension[0] == L'.' && wide.size() >= extension.size() &&
             wide.compare(wide.size() - extension.size(), extension.size(), extension) == 0),
        "an extension is a dotted end of the name");

  const std::string narrow(reinterpret_cast<const char*>(data), size);
  const std::string build = Telemetrics::version_to_build(narrow);
  Check(narrow.find(build) != std::string::npos, "a build is a piece of its version text");

  const int64_t time = Telemetrics::parse_date(narrow);
  Check(time == -1 || (time >= 0 && time <= 32535215999), "a day's time has a local time");
  if (time != -1) {
    Check(Telemetrics::parse_date(Telemetrics::format_date(time)) == time,
          "a day text reads back to its midnight");
  }
  return 0;
}
