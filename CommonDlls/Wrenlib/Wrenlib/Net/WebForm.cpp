#include "Wrenlib/Net/WebForm.h"

#include <cxxabi.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "Types/Base/Initialize.h"
#include "Types/Base/MessageStore.h"
#include "Types/Base/Registry.h"
#include "Types/Base/Thread.h"
#include "Types/Base/internal/CarriedException.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/Clipboard.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/Url.h"
#include "Wrenlib/Net/UrlParameters.h"
#include "Wrenlib/Net/internal/WebForm.h"
#include "Wrenlib/Net/internal/WebFormKeys.h"

namespace Wrenlib {
namespace Net {

namespace TwoKeyWeb = Crypt::TwoKeyWeb;
namespace Registry = TypesDll::Registry;

std::function<bool()> WebForm::_Enabled;

namespace {

// The call site under which URLs that gave no answer are recorded.
const char kNoAnswerSite[] = "4568DB0F-12BF-45FD-9B2C-BB5F2AC6B17A";

// The debugging switches of the ways, read without the 64-bit view flag.
struct SkipSettings {
  SkipSettings() : key(Registry::makeSubKeyVersionSpecific("Debug")) {}

  // "SkipURL" + the count, a truth value.
  bool SkipCount(std::size_t count) const {
    return Registry::ReadValue<bool>(platform::HKEY_CURRENT_USER, key,
                                     "SkipURL" + std::to_string(count), false, 0);
  }
  // "URLSkipFilter", a text that skips every URL holding it.
  std::string Filter() const {
    return Registry::ReadString(platform::HKEY_CURRENT_USER, key, "URLSkipFilter", nullptr, 0,
                                false);
  }

  std::string key;
};

// Puts the wide text saved from the clipboard back when it goes, however
// the wait between ended. Wide, so characters outside the ANSI code page
// survive; and only when there was a text, so a clipboard that held
// something else is not replaced by an empty text.
class ClipboardKeeper {
 public:
  ClipboardKeeper() : saved_(Clipboard::PasteW(text_)) {}
  ~ClipboardKeeper() {
    if (saved_) TypesDll::internal::NothingLeaves([this] { Clipboard::CopyW(text_); });
  }
  ClipboardKeeper(const ClipboardKeeper&) = delete;
  ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

 private:
  std::wstring text_;
  bool saved_;
};

// The download way on two workers sharing a queue of URLs. Each worker
// takes URLs from the back until none is left or an answer was stored. A
// host callback that throws stops both workers, and its exception reaches
// the caller after the join, as it would from the caller's own thread; left
// in a worker it would end the process.
void DownloadOnWorkers(const TypesDll::DownloadStreamFunction& download,
                       std::vector<std::string> queue, bool& result, std::string& answer,
                       std::string& resultUrl) {
  std::mutex lock;
  TypesDll::internal::CarriedException failure;
  auto work = [&] {
    // The worker's whole life is a part of the form's run, which passes
    // running out of memory to its caller: one guard level, which also
    // holds the thread's cancellation off, so that a cancellation asked
    // for meanwhile (by a host callback) never cuts a download or its
    // answer half way. Whatever ends the worker (a host callback that
    // throws, memory running out) is kept for the caller; nothing leaves
    // the thread but the unwinding of pthread_exit in a callback, which
    // ends it.
    const TypesDll::internal::PassesOutOfMemory passes;
    try {
      TypesDll::Thread::SetName(platform::CurrentThreadId(), "WebForm::execute");
      for (;;) {
        std::string url;
        {
          std::lock_guard<std::mutex> guard(lock);
          if (queue.empty() || result || failure.Holds()) return;
          url = std::move(queue.back());
          queue.pop_back();
        }
        std::string reply;
        if (download(url, reply, false) && !reply.empty()) {
          std::lock_guard<std::mutex> guard(lock);
          result = true;
          answer = std::move(reply);
          resultUrl = std::move(url);
        }
      }
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      std::lock_guard<std::mutex> guard(lock);
      failure.Keep();
    }
  };
  std::thread first(work);
  std::thread second;
  try {
    second = std::thread(work);
  } catch (...) {
    first.join();
    throw;
  }
  first.join();
  second.join();
  failure.RaiseIfAny();
}

}  // namespace

WebForm::WebForm(WebFormDataBase& form)
    : formData(form),
      session(TypesDll::VELGUID::generate()),
      code(static_cast<UrlSwitch::FunctionCodes>(0)) {}

// The form's operations pass running out of memory to their caller from
// wherever it happens below: a cipher text, a URL list, a host callback or
// a clipboard text that could not be had for want of memory is no empty
// one, which would send an empty request, read an answer as empty or
// leave the user's clipboard text unrestored.

void WebForm::setData(const std::string& plain) {
  const TypesDll::internal::PassesOutOfMemory passes;
  data = TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(), session.ToCompactString(), plain);
  if (dataForExternalBrowser.empty()) dataForExternalBrowser = data;
}

void WebForm::setDataForExternalBrowser(const std::string& plain) {
  const TypesDll::internal::PassesOutOfMemory passes;
  dataForExternalBrowser =
      TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(), session.ToCompactString(), plain);
}

std::string WebForm::getData() const {
  const TypesDll::internal::PassesOutOfMemory passes;
  return TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), session.ToCompactString(), data);
}

std::string WebForm::getDataForExternalBrowser() const {
  const TypesDll::internal::PassesOutOfMemory passes;
  return TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), session.ToCompactString(),
                                 dataForExternalBrowser);
}

bool WebForm::execute(std::optional<bool>& outcome, std::string& text, int mode,
                      BrowserType& browserType, LinkCollector* links, int a, int b, bool c, int d) {
  // The host's veto is the host's code, asked before the form's own work.
  if (_Enabled && _Enabled()) return false;
  const TypesDll::internal::PassesOutOfMemory passes;

  formData.session = session.ToCompactString();
  const std::string sessionBase64 = Crypt::Base64::encode(formData.session);
  UrlParameters parameters;
  parameters.emplace_back(WebFormKeys::kSession, sessionBase64);
  parameters.emplace_back(WebFormKeys::kParam, data);
  const URLs urls = UrlSwitch::get(code, parameters);
  parameters.back().value = dataForExternalBrowser;
  const URLs externalUrls = UrlSwitch::get(code, parameters);

  log.emplace_back("WebForm::execute() - start", urls.toString());
  std::string answer;
  bool result = false;
  const SkipSettings skip;
  const TypesDll::DownloadStreamFunction download = TypesDll::getDownloadStreamFunction();
  const bool downloadWay = (mode & eDownload) != 0 && static_cast<bool>(download);

  if (downloadWay) {
    browserType = eDownload;
    if (!useWorkers) {
      const std::string filter = skip.Filter();
      // An empty list still makes one call, with an empty URL.
      const std::size_t count = urls.urls.empty() ? 1 : urls.urls.size();
      for (std::size_t i = 0; i < count; ++i) {
        const std::string url = urls[i];
        if (links != nullptr) links->addLink(url);
        const bool skipped =
            skip.SkipCount(i + 1) || (!filter.empty() && url.find(filter) != std::string::npos);
        if (!skipped) {
          const bool ok = download(url, answer, true);
          if (!ok || answer.empty()) {
            LogErrorForVelorin(TypesDll::Log::eThemeCrash, kNoAnswerSite, 0, url);
          }
          if (ok) {
            result = true;
            resultUrl = url;
            break;
          }
        }
        if (!tryAllUrls) break;
      }
    } else {
      std::vector<std::string> queue;
      for (const std::string& url : urls.urls) {
        if (links != nullptr) links->addLink(url);
        queue.push_back(url);
        if (!tryAllUrls) break;
      }
      DownloadOnWorkers(download, std::move(queue), result, answer, resultUrl);
    }
  }

  const TypesDll::CallInternalBrowserFunction internalBrowser =
      TypesDll::getCallInternalBrowserFunction();
  if (!downloadWay && (mode & eInternalBrowser) != 0 && internalBrowser) {
    browserType = eInternalBrowser;
    for (std::size_t i = 0; i < urls.urls.size(); ++i) {
      const std::string& url = urls.urls[i];
      if (links != nullptr) links->addLink(url);
      bool through = false;
      if (!skip.SkipCount(i + 1) && download && url.find("id=") != std::string::npos) {
        // The service answers "ok" to its probe code when the form can be
        // shown; only then is the browser opened.
        URL probe(url, 0);
        probe.replaceParam("id", "99");
        std::string reply;
        through = download(probe.url, reply, true) && reply == "ok";
      }
      if (through) {
        result = internalBrowser(url, answer, a, b, c, d, formData.getFormName());
        if (result) {
          resultUrl = url;
          break;
        }
      }
      if (!tryAllUrls) break;
    }
  }

  if ((mode & eExternalBrowser) != 0 && (!result || answer.empty())) {
    browserType = eExternalBrowser;
    const URL opened = externalUrls.getUrl();
    callExternalBrowser(opened.url);
    UrlParameters pollParameters;
    pollParameters.emplace_back(WebFormKeys::kSession, sessionBase64);
    formData.pollUrl = UrlSwitch::get(UrlSwitch::WebFormResult, pollParameters)[opened.index];
    const ClipboardKeeper keeper;
    result = formData.waitForResponse(answer);
  }

  if (!result) {
    text = "error: ";
    return false;
  }
  log.emplace_back("WebForm::execute() - received", answer);
  if (!detail::ReadOutcome(answer, outcome, text)) return false;
  log.emplace_back("WebForm::execute() - result", text);
  return true;
}

namespace detail {

bool ReadOutcome(const std::string& answer, std::optional<bool>& outcome, std::string& text) {
  bool ok;
  if (answer.find(WebFormKeys::kResultOk) != std::string::npos) {
    ok = true;
  } else if (answer.find(WebFormKeys::kResultCancel) != std::string::npos) {
    ok = false;
  } else {
    return false;
  }
  outcome = ok;
  std::string sessionBase64;
  std::string value;
  if (getVariableFromUrl(answer, WebFormKeys::kSession, sessionBase64) &&
      getVariableFromUrl(answer, ok ? WebFormKeys::kResultOk : WebFormKeys::kResultCancel, value)) {
    text = TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), Crypt::Base64::decode(sessionBase64),
                                   value);
  }
  return true;
}

}  // namespace detail

}  // namespace Net
}  // namespace Wrenlib
