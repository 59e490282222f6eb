#include "Wrenlib/Net/ProgressWait.h"

#include <chrono>
#include <utility>

#include "Types/Base/Guid.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/DotNet/DialogBridge.h"

namespace Progress {

namespace Registry = TypesDll::Registry;

namespace {

constexpr std::chrono::milliseconds kPollInterval(10);

}  // namespace

WaitReturn::WaitReturn(std::string registryKey, std::string registryValueName,
                       std::wstring dialogTitle, std::wstring dialogMessage)
    : key(std::move(registryKey)),
      valueName(std::move(registryValueName)),
      title(std::move(dialogTitle)),
      message(std::move(dialogMessage)) {}

WaitReturn::WaitReturn(WaitReturn&& other) noexcept
    : key(std::move(other.key)),
      valueName(std::exchange(other.valueName, std::string())),
      title(std::move(other.title)),
      message(std::move(other.message)) {}

WaitReturn::~WaitReturn() {
  // A moved-from wait owns no value.
  if (valueName.empty()) return;
  TypesDll::internal::NothingLeaves(
      [this] { Registry::DeleteValue(platform::HKEY_CURRENT_USER, key, valueName); });
}

void WaitReturn::Terminate() {
  Registry::WriteValue<bool>(key, valueName, true, Registry::getRegSamModifier());
}

int WaitReturn::DoDialog(std::thread& worker, unsigned milliseconds,
                         const std::function<void()>& done) {
  // Reads the store, shows the dialog and waits for the worker: one
  // operation, which passes running out of memory to its caller. `done` is
  // the caller's code, run inside it with the guards set aside.
  const TypesDll::internal::PassesOutOfMemory passes;
  // The worker is joined also when `done` raises: left joinable, it would
  // end the process when the caller's thread object goes.
  const auto finish = [&worker, &done] {
    try {
      if (done) {
        const TypesDll::internal::OutsideGuards outside;
        done();
      }
    } catch (...) {
      worker.join();
      throw;
    }
    worker.join();
  };
  int result = 0;
  try {
    const auto start = std::chrono::steady_clock::now();
    bool set = false;
    if (milliseconds != 0) {
      const auto limit = std::chrono::milliseconds(milliseconds);
      while (!(set = Registry::ReadValue<bool>(key, valueName, false,
                                               Registry::getRegSamModifier())) &&
             std::chrono::steady_clock::now() - start < limit) {
        std::this_thread::sleep_for(kPollInterval);
      }
    }
    if (!set) {
      result = TypesDll::DotNetDialogs::WaitDialogTillRegistrySet("HKEY_CURRENT_USER\\" + key,
                                                                  valueName, message, title);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return result;
}

WaitReturn WaitDialogTillRegistrySet(const std::wstring& title, const std::wstring& message) {
  WaitReturn wait(Registry::GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true) + "Wait\\",
                  TypesDll::VELGUID::generate().ToCompactString(), title, message);
  Registry::DeleteValue(platform::HKEY_CURRENT_USER, wait.key, wait.valueName);
  return wait;
}

}  // namespace Progress
