/*
 * Implements the wait dialog that closes through a registry value: terminate writes the value,
 * doModal hands its path to the .NET dialog that watches it, and the destructor removes it.
 */
#include "Wrenlib/Net/WebFormWaitDialog.h"

#include "Types/Base/Guid.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/DialogBridge.h"

namespace Wrenlib {
namespace Net {

namespace Registry = TypesDll::Registry;

const wchar_t WebFormWaitDialogBase::kMessage[] =
    L"The process is done in your web browser. The browser opens automatically, and you can "
    L"complete the task there.";
const wchar_t WebFormWaitDialogBase::kTitle[] = L"Waiting for the web browser";

// A new value name per dialog keeps two waits, even in different processes, from closing each
// other.
WebFormWaitDialogBase::WebFormWaitDialogBase()
    : key(Registry::GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(false)),
      valueName(TypesDll::VELGUID::generate().ToCompactString()) {}

WebFormWaitDialogBase::~WebFormWaitDialogBase() {
  // A failed deletion is kept inside the destructor, so no exception escapes it.
  TypesDll::internal::NothingLeaves(
      [this] { Registry::DeleteValue(platform::HKEY_CURRENT_USER, key, valueName); });
}

void WebFormWaitDialogBase::terminate() {
  // Set before the write, so isTerminated answers true here even when the write fails.
  terminated = true;
  Registry::WriteValue<bool>(key, valueName, true, Registry::getRegSamModifier());
}

bool WebFormWaitDialogBase::isTerminated() const {
  return terminated ||
         Registry::ReadValue<bool>(key, valueName, false, Registry::getRegSamModifier());
}

std::uint64_t WebFormWaitDialogBase::doModal() {
  // The .NET dialog gets only a path text, so the hive is named in front of the relative key.
  const int result = TypesDll::DotNetDialogs::WaitDialogTillRegistrySet(
      "HKEY_CURRENT_USER\\" + key, valueName, kMessage, kTitle);
  return static_cast<std::uint64_t>(result);
}

}  // namespace Net
}  // namespace Wrenlib
