#include "Wrenlib/Net/Clipboard.h"

#include <utility>

#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/Clipboard.h"

namespace Wrenlib {
namespace Clipboard {
namespace {

using TypesDll::internal::OrOnException;

// The text up to its first zero, as the clipboard's C strings end there.
template <typename Text>
Text UpToZero(const Text& text) {
  return text.substr(0, text.find(typename Text::value_type(0)));
}

// The clipboard's text as UTF-16, up to its first zero unit; false when
// there is none.
bool PasteUtf16(std::wstring* text) {
  std::string utf8;
  if (!platform::ClipboardGetText(&utf8)) return false;
  utf8 = UpToZero(utf8);
  *text = platform::Utf8ToUtf16(utf8.data(), utf8.size());
  return true;
}

bool CopyUtf16(const std::wstring& text) {
  const std::string utf8 = platform::Utf16ToUtf8(text.data(), text.size());
  return platform::ClipboardSetText(utf8);
}

// Paste without its guard: the text is handed over only once it is whole.
bool PasteNarrow(std::string& text) {
  std::wstring wide;
  if (!PasteUtf16(&wide)) return false;
  text = platform::Utf16ToAnsi(wide.data(), wide.size());
  return true;
}

}  // namespace

// Every operation gives false where memory runs out; a text to paste into
// is then left as it was.

bool Copy(const std::string& text) {
  return OrOnException(false, [&] {
    const std::string cut = UpToZero(text);
    return CopyUtf16(platform::AnsiToUtf16(cut.data(), cut.size()));
  });
}

bool CopyW(const std::wstring& text) {
  return OrOnException(false, [&] { return CopyUtf16(UpToZero(text)); });
}

bool Paste(std::string& text) {
  return OrOnException(false, [&] { return PasteNarrow(text); });
}

bool PasteW(std::wstring& text) {
  return OrOnException(false, [&] {
    std::wstring wide;
    if (!PasteUtf16(&wide)) return false;
    text = std::move(wide);
    return true;
  });
}

bool PasteIfFind(const std::string& marker, std::string& text) {
  return OrOnException(false, [&] {
    std::string found;
    if (!PasteNarrow(found)) return false;
    if (found.size() < marker.size()) return false;
    if (!marker.empty() && found.find(marker) == std::string::npos) return false;
    text = std::move(found);
    return true;
  });
}

void ClearClipboard(void* /*window*/) {
  OrOnException([] { platform::ClipboardClear(); });
}

}  // namespace Clipboard
}  // namespace Wrenlib
