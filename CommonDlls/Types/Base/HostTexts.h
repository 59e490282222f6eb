// Texts by number from the host. The libraries hold no user-interface wording
// of their own: every text a user sees is asked from the host through four
// hook pointers, which the host sets at start-up. While a hook is null the
// answer is the empty text and nothing is called.
//
// The hooks are read without a lock: the host sets them before any other
// thread asks for texts and never changes them afterwards. The texts are
// produced by the host on the calling thread and returned by value.
#ifndef TYPES_BASE_HOSTTEXTS_H_
#define TYPES_BASE_HOSTTEXTS_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {
namespace String {

namespace StaticFunctions {
// Message text number `id`.
TYPES_API extern std::string (*_fnfromMsg)(int id);
TYPES_API extern std::wstring (*_fnfromMsgW)(int id);
// Dialog text number `id`, decorated by the Manipulate flags (0: plain).
TYPES_API extern std::string (*_fnfromDlg)(int id, uint64_t flags);
TYPES_API extern std::wstring (*_fnfromDlgW)(int id, uint64_t flags);
}  // namespace StaticFunctions

TYPES_API std::string fromMsg(int id);
TYPES_API std::wstring fromMsgW(int id);
// `flags` reach the host's hook unchanged.
TYPES_API std::string fromDlg(int id, uint64_t flags);
TYPES_API std::wstring fromDlgW(int id, uint64_t flags);
// The wide message or dialog text (dialog flags 0) as UTF-8.
TYPES_API std::string fromMsgUTF8(int id);
TYPES_API std::string fromDlgUTF8(int id);

}  // namespace String
}  // namespace TypesDll

#endif  // TYPES_BASE_HOSTTEXTS_H_
