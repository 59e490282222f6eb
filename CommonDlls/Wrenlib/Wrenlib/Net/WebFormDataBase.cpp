#include "Wrenlib/Net/WebFormDataBase.h"

#include <chrono>
#include <thread>
#include <utility>

#include "Types/Base/Guid.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/Thread.h"
#include "Types/Base/internal/CarriedException.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Net/Clipboard.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/internal/WebFormKeys.h"

namespace Wrenlib {
namespace Net {

WebFormDataBase::~WebFormDataBase() = default;

bool WebFormDataBase::checkResponse() {
  // A reachability test or a clipboard look that ran out of memory is no
  // "offline" or "not there": running out ends the check, and executeDialog
  // raises it to the form's caller.
  const TypesDll::internal::PassesOutOfMemory passes;
  const std::string marker = Crypt::Base64::encode(session);
  for (;;) {
    std::string answer;
    bool found = false;
    const TypesDll::DownloadStreamFunction download = TypesDll::getDownloadStreamFunction();
    if (download && isAvalailable()) {
      // A new key every poll, so no cache between here and the service
      // answers an earlier poll.
      const std::string url = pollUrl + "&pkey=" + TypesDll::VELGUID::generate().ToCompactString();
      found = download(url, answer, true) && unpackResponse(answer);
    }
    if (!found) {
      answer.clear();
      found = Clipboard::PasteIfFind(marker, answer) && unpackResponse(answer);
    }
    if (found) {
      response = std::move(answer);
      return true;
    }
    if (stop) return false;
    std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

bool WebFormDataBase::unpackResponse(std::string& text) {
  const std::size_t marker = text.find(WebFormKeys::kResultMarker);
  if (marker == std::string::npos) return false;
  std::string inner = text.substr(marker + WebFormKeys::kResultMarker.size());
  const std::size_t last = inner.rfind('<');
  if (last != std::string::npos) inner.resize(last);
  text = std::move(inner);
  return true;
}

bool WebFormDataBase::waitForResponse(std::string& text) {
  WebFormWaitDialogBase dialog;
  dialog.messageNumber1 = 3499;
  dialog.messageNumber2 = 5176;
  const std::optional<bool> answered = executeDialog(dialog);
  if (!answered || !*answered) return false;
  text = response;
  return true;
}

std::optional<bool> WebFormDataBase::executeDialog(WebFormWaitDialogBase& dialog) {
  // Shows the dialog and waits for the check: one operation, which passes
  // running out of memory to its caller, as the form's run that calls it
  // does.
  const TypesDll::internal::PassesOutOfMemory passes;
  std::optional<bool> result;
  TypesDll::internal::CarriedException failure;
  std::thread worker([this, &dialog, &result, &failure] {
    // The thread's whole life runs under one guard level, which holds its
    // cancellation off: a cancellation asked for meanwhile (by a form's own
    // check) never leaves the dialog unended. Whatever ends the check is
    // kept for the caller; the check runs with the guards set aside, as the
    // outermost operation on its thread. The dialog is ended in any case,
    // and nothing leaves the thread.
    TypesDll::internal::NothingLeaves([&] {
      failure.Catch([&] {
        const TypesDll::internal::OutsideGuards outermost;
        TypesDll::Thread::SetName(platform::CurrentThreadId(), "WebFormDataBase::executeDialog");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        result = checkResponse();
      });
      dialog.terminate();
    });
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
  failure.RaiseIfAny();
  return result;
}

}  // namespace Net
}  // namespace Wrenlib
