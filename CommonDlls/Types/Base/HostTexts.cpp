/*
 * Holds the four host hook pointers, null until set, and wraps each in a getter that calls the
 * hook when set and otherwise returns an empty text; the UTF-8 getters reuse the wide hooks and
 * encode their answer.
 */
#include "Types/Base/HostTexts.h"

#include "Types/Base/internal/Conversions.h"

namespace TypesDll {
namespace String {

namespace StaticFunctions {
std::string (*_fnfromMsg)(int) = nullptr;
std::wstring (*_fnfromMsgW)(int) = nullptr;
std::string (*_fnfromDlg)(int, uint64_t) = nullptr;
std::wstring (*_fnfromDlgW)(int, uint64_t) = nullptr;
}  // namespace StaticFunctions

// Each getter reads its hook once, so a hook cleared in between cannot be
// called as null.
std::string fromMsg(int id) {
  auto hook = StaticFunctions::_fnfromMsg;
  return hook != nullptr ? hook(id) : std::string();
}

std::wstring fromMsgW(int id) {
  auto hook = StaticFunctions::_fnfromMsgW;
  return hook != nullptr ? hook(id) : std::wstring();
}

std::string fromDlg(int id, uint64_t flags) {
  auto hook = StaticFunctions::_fnfromDlg;
  return hook != nullptr ? hook(id, flags) : std::string();
}

std::wstring fromDlgW(int id, uint64_t flags) {
  auto hook = StaticFunctions::_fnfromDlgW;
  return hook != nullptr ? hook(id, flags) : std::wstring();
}

// Reads the wide message hook, not the narrow one, so an unset wide hook gives an empty text even
// when the narrow hook is set.
std::string fromMsgUTF8(int id) {
  auto hook = StaticFunctions::_fnfromMsgW;
  return hook != nullptr ? Convert::internal::EncodeUtf8(hook(id).c_str()) : std::string();
}

// Asks the wide dialog hook with flags 0, the plain form.
std::string fromDlgUTF8(int id) {
  auto hook = StaticFunctions::_fnfromDlgW;
  return hook != nullptr ? Convert::internal::EncodeUtf8(hook(id, 0).c_str()) : std::string();
}

}  // namespace String
}  // namespace TypesDll
