#include "Wrenlib/Tools/Vectorizer.h"

#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/Process.h"
#include "Wrenlib/Tools/System.h"

namespace Wrenlib {
namespace AI {
namespace {

// The native form of a Windows-form path, quoted as one argument; empty
// when the path does not map.
std::wstring NativeArgument(const std::wstring& path) {
  const std::string native = platform::ToNativePath(path);
  if (native.empty()) return std::wstring();
  return platform::QuoteWindowsArgument(platform::Utf8ToUtf16(native.data(), native.size()));
}

}  // namespace

bool Vectorizer::Vectorize(const std::wstring& programPath, const std::wstring& inputPath,
                           const std::wstring& outputPath) {
  // A command line that cannot be made for want of memory is a program that
  // cannot be started: false.
  return TypesDll::internal::OrOnException(false, [&] {
    // The program's place on a command line ends at the next quote.
    if (programPath.find(L'"') != std::wstring::npos) return false;
    const std::wstring input = NativeArgument(inputPath);
    const std::wstring output = NativeArgument(outputPath);
    if (input.empty() || output.empty()) return false;
    return System::CreateProc(L"\"" + programPath + L"\" --input " + input + L" --output " +
                                  output + L" --colormode bw --mode polygon",
                              true);
  });
}

}  // namespace AI
}  // namespace Wrenlib
