// Arbitrary Windows command lines through the splitter. The input's bytes are
// taken as little-endian UTF-16 units.
// Invariants: nothing crashes; no argument holds a zero unit; quoting every
// argument by the rules the splitter undoes (the program in plain quotes,
// the others with their backslashes and quotes escaped) and splitting the
// joined line again gives the same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Types/Platform/Process.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// One argument after the program, quoted so the splitter gives it back.
std::wstring Quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Before the closing quote, too.
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring line;
  for (size_t i = 0; i + 1 < size; i += 2)
    line.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));

  const std::vector<std::wstring> args = platform::SplitWindowsCommandLine(line);
  Require(args.size() <= line.size() + 1);
  for (const std::wstring& arg : args) Require(arg.find(L'\0') == std::wstring::npos);
  if (args.empty()) {
    Require(line.empty() || line[0] == L'\0');
    return 0;
  }
  // The program never keeps a quote, a blank outside quotes ends it.
  Require(args[0].find(L'"') == std::wstring::npos);

  std::wstring rebuilt = L"\"" + args[0] + L"\"";
  for (std::size_t i = 1; i < args.size(); ++i) rebuilt += L" " + Quote(args[i]);
  Require(platform::SplitWindowsCommandLine(rebuilt) == args);
  return 0;
}
