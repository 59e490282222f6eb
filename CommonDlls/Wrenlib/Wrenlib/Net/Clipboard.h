// Wrenlib::Clipboard: text on the desktop's clipboard.
//
// The clipboard holds one text. Narrow text is its view in the ANSI code
// page and wide text its UTF-16 view: what Copy puts there PasteW reads as
// the same characters, and the other way round. A text ends at its first
// zero byte (narrow) or unit (wide), both when it is put there and when it
// is read. No line break is added or taken away.
//
// Failures: nothing throws or logs; a clipboard that cannot be reached (no
// desktop, no clipboard program, a program that fails or does not answer in
// time) reads as holding no text and takes none. Memory that runs out gives
// false, a text to paste into left as it was.
//
// Threads: no state of its own; any thread may call. Each call reaches the
// clipboard once.
#ifndef WRENLIB_NET_CLIPBOARD_H_
#define WRENLIB_NET_CLIPBOARD_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Clipboard {

// Puts `text` (up to its first zero byte, ANSI code page) on the clipboard.
// False when the text cannot be held in memory or the clipboard does not
// take it.
WRENLIB_API bool Copy(const std::string& text);
// The same for wide text (up to its first zero unit).
WRENLIB_API bool CopyW(const std::wstring& text);

// The clipboard's text in the ANSI code page (characters it lacks become
// "?"). False, leaving `text` unchanged, when the clipboard holds no text;
// an empty clipboard text gives "" and true.
WRENLIB_API bool Paste(std::string& text);
// The same as UTF-16.
WRENLIB_API bool PasteW(std::wstring& text);

// Reads the text as Paste does; true, with the whole text in `text`, when
// it holds `marker`. The empty marker accepts any text, the empty one too.
// False, leaving `text` unchanged, when there is no text or no marker in it.
WRENLIB_API bool PasteIfFind(const std::string& marker, std::string& text);

// Empties the clipboard when it can be reached. `window` (a window handle,
// may be null) names the window on whose behalf it is emptied; the desktop's
// clipboard programs have no use for it.
WRENLIB_API void ClearClipboard(void* window);

}  // namespace Clipboard
}  // namespace Wrenlib

#endif  // WRENLIB_NET_CLIPBOARD_H_
