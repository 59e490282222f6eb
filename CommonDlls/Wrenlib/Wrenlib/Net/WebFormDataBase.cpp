#include "Wrenlib/Net/WebFormDataBase.h"

#include <chrono>
#include <exception>
#include <thread>

#include "Types/Base/Thread.h"
#include "Types/Platform/System.h"

namespace Wrenlib {
namespace Net {

WebFormDataBase::~WebFormDataBase() = default;

std::optional<bool> WebFormDataBase::executeDialog(WebFormWaitDialogBase& dialog) {
  std::optional<bool> result;
  std::exception_ptr failure;
  std::thread worker([this, &dialog, &result, &failure] {
    TypesDll::Thread::SetName(platform::CurrentThreadId(), "WebFormDataBase::executeDialog");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    try {
      result = checkResponse();
    } catch (...) {
      failure = std::current_exception();
    }
    dialog.terminate();
  });
  // The thread must be joined on every path, a failing dialog included.
  try {
    dialog.doModal();
  } catch (...) {
    stop = true;
    worker.join();
    throw;
  }
  stop = true;
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace Net
}  // namespace Wrenlib
