// Version stamping of AssemblyInfo sources and resource scripts, whose text
// comes from any file of a source tree: no crash on any bytes; a failure
// leaves the text as it was and names its cause; a success keeps the text
// before the edition's block and after its end and writes the version into
// the block.
//
// Input: the first byte chooses the edition, the second the build; the rest
// is the text, given to the AssemblyInfo rewrite as narrow text and to the
// resource rewrite twice: one unit per byte, and as UTF-16LE units.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Wrenlib/Tools/VersionStamp.h"

namespace {

struct Edition {
  const char* name;
  const char* marker;  // null: not an edition
  int number;
};

constexpr Edition kEditions[] = {
    {"", "#else", 1},           {"rv", "#elif RV_EDITION", 2},
    {"nova", "#if ON_NOVA", 3}, {"RV", "#elif RV_EDITION", 2},
    {"NoVa", "#if ON_NOVA", 3}, {"pro", nullptr, 0},
};

template <typename Text>
Text Widen(const std::string& narrow) {
  return Text(narrow.begin(), narrow.end());
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void StampAssembly(const std::string& original, const Edition& edition, int build) {
  std::string text = original;
  std::string message;
  const bool ok = Wrenlib::Check::modifyAssembyVersions(text, edition.name, 2026, build, message);
  if (!ok) {
    Check(text == original, "a failure leaves the text");
    Check(!message.empty(), "a failure names its cause");
    return;
  }
  Check(message.empty(), "a success sets no message");
  Check(edition.marker != nullptr, "only an edition of the table succeeds");
  const std::size_t begin = original.find(edition.marker);
  Check(begin != std::string::npos, "the block begins at the marker");
  const std::size_t end = original.find('#', begin + 1);
  Check(end != std::string::npos, "the block ends at a \"#\"");
  const std::string tail = original.substr(end);
  Check(text.compare(0, begin, original, 0, begin) == 0, "the text before the block stays");
  Check(text.size() >= begin + tail.size() &&
            text.compare(text.size() - tail.size(), tail.size(), tail) == 0,
        "the text after the block stays");
  const std::string block = text.substr(begin, text.size() - tail.size() - begin);
  const std::string version =
      "(\"2026." + std::to_string(edition.number) + ".1." + std::to_string(build) + "\")";
  // The file version is rewritten last, so it is always there; the first
  // rewrite may lie inside what the second replaced.
  Check(block.find("AssemblyFileVersion" + version) != std::string::npos,
        "the file version is written");
}

void StampResource(const std::wstring& original, const Edition& edition, int build) {
  std::wstring text = original;
  std::string message;
  const bool ok = Wrenlib::Check::modifyRcVersions(text, Widen<std::wstring>(edition.name), 2026,
                                                   build, message);
  if (!ok) {
    Check(text == original, "a failure leaves the text");
    Check(!message.empty(), "a failure names its cause");
    return;
  }
  Check(message.empty(), "a success sets no message");
  Check(edition.marker != nullptr, "only an edition of the table succeeds");
  const std::size_t begin = original.find(Widen<std::wstring>(edition.marker));
  Check(begin != std::wstring::npos, "the block begins at the marker");
  const std::size_t define = original.find(L"#define", begin + 1);
  Check(define != std::wstring::npos, "a definition follows the marker");
  const std::size_t end = original.find(L'\n', define + 1);
  Check(end != std::wstring::npos, "the block ends at a line feed");
  const std::wstring tail = original.substr(end);
  Check(text.compare(0, begin, original, 0, begin) == 0, "the text before the block stays");
  Check(EndsWith(text, tail), "the text after the block stays");
  const std::wstring version =
      Widen<std::wstring>("TYPES_LOCAL_VERSION\t\"2026." + std::to_string(edition.number) + ".1." +
                          std::to_string(build) + "\"\r");
  Check(text.find(version, begin) < text.size() - tail.size(), "the version is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Edition& edition = kEditions[data[0] % (sizeof kEditions / sizeof kEditions[0])];
  const int build = static_cast<int8_t>(data[1]) * 1000;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  StampAssembly(text, edition, build);

  std::wstring bytes_as_units;
  for (unsigned char c : text) bytes_as_units.push_back(static_cast<wchar_t>(c));
  StampResource(bytes_as_units, edition, build);

  std::wstring units;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    units.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i]) |
                                         static_cast<unsigned char>(text[i + 1]) << 8));
  }
  StampResource(units, edition, build);
  return 0;
}
