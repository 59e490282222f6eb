#include "Wrenlib/Net/Clipboard.h"

#include <new>
#include <utility>

#include "Types/Platform/CodePage.h"
#include "Types/Platform/internal/Clipboard.h"

namespace Wrenlib {
namespace Clipboard {
namespace {

// The text up to its first zero, as the clipboard's C strings end there.
template <typename Text>
Text UpToZero(const Text& text) {
  return text.substr(0, text.find(typename Text::value_type(0)));
}

// The clipboard's text as UTF-16, up to its first zero unit.
// False when there is none or it cannot be held in memory.
bool PasteUtf16(std::wstring* text) {
  try {
    std::string utf8;
    if (!platform::ClipboardGetText(&utf8)) return false;
    utf8 = UpToZero(utf8);
    *text = platform::Utf8ToUtf16(utf8.data(), utf8.size());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CopyUtf16(const std::wstring& text) {
  const std::string utf8 = platform::Utf16ToUtf8(text.data(), text.size());
  return platform::ClipboardSetText(utf8);
}

}  // namespace

bool Copy(const std::string& text) {
  try {
    const std::string cut = UpToZero(text);
    return CopyUtf16(platform::AnsiToUtf16(cut.data(), cut.size()));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CopyW(const std::wstring& text) {
  try {
    return CopyUtf16(UpToZero(text));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Paste(std::string& text) {
  std::wstring wide;
  if (!PasteUtf16(&wide)) return false;
  try {
    text = platform::Utf16ToAnsi(wide.data(), wide.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PasteW(std::wstring& text) {
  std::wstring wide;
  if (!PasteUtf16(&wide)) return false;
  text = std::move(wide);
  return true;
}

bool PasteIfFind(const std::string& marker, std::string& text) {
  std::string found;
  if (!Paste(found)) return false;
  if (found.size() < marker.size()) return false;
  if (!marker.empty() && found.find(marker) == std::string::npos) return false;
  text = std::move(found);
  return true;
}

void ClearClipboard(void* /*window*/) { platform::ClipboardClear(); }

}  // namespace Clipboard
}  // namespace Wrenlib
