// Wrenlib::Net::WebForm: one request to a server-side form of the web
// services, whose answer comes back enciphered.
//
// A caller describes its form with a WebFormDataBase (the form's name and
// the answer handling), constructs a WebForm on it, sets `code`, gives the
// request with setData (and setDataForExternalBrowser when the external
// browser needs other data) and calls execute. The request travels
// enciphered with the private key and the form's session text (the compact
// text of `session`); the service URLs carry "session" (the Base64 of the
// session text) and "param" (the cipher text).
//
// execute tries up to three ways, as `mode` allows: 1 a download through the
// host's download callback, 2 the host's internal browser (only when the
// download way is not available), 4 the default web browser, after which the
// answer is awaited from the server or the clipboard behind a wait dialog.
// Without a wait dialog (no dialog provider) the answer is checked once,
// about 500 ms after the browser was opened. The clipboard's text is saved
// before that wait and put back afterwards, as wide text, and only when
// there was a text to save.
//
// The host may veto every form through WebForm::_Enabled: when it is set
// and returns true, execute returns false at once.
//
// Failures: a failed way is not reported by itself; when no way succeeds
// execute gives false with the text "error: ". A URL the sequential
// download way tried without an answer is recorded in the diagnostic message
// store. A worker thread that cannot be started raises std::system_error;
// an exception of the host's download callback on a worker is raised by
// execute after both workers were joined. Running out of memory in the
// data setters and getters and in execute passes to their caller as
// std::bad_alloc.
//
// Threads: a WebForm is used by one thread; execute blocks until an answer
// arrives or every allowed way has failed (the external way for as long as
// its wait dialog is open).
#ifndef WRENLIB_NET_WEBFORM_H_
#define WRENLIB_NET_WEBFORM_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Guid.h"
#include "Wrenlib/Net/LinkCollector.h"
#include "Wrenlib/Net/UrlSwitch.h"
#include "Wrenlib/Net/WebFormDataBase.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

// How a form was answered; as execute's mode, the ways it may try.
enum BrowserType : std::int32_t {
  eDownload = 1,
  eInternalBrowser = 2,
  eExternalBrowser = 4,
};

class WRENLIB_API WebForm {
 public:
  // The host's veto: set and returning true, every execute returns false.
  static std::function<bool()> _Enabled;

  // Keeps a reference to `form` (not owned; it must outlive the WebForm)
  // and makes a new session.
  explicit WebForm(WebFormDataBase& form);
  WebForm(const WebForm&) = delete;
  WebForm& operator=(const WebForm&) = delete;

  // `data` = the cipher text of `plain`; `dataForExternalBrowser` becomes a
  // copy of it while it is still empty.
  void setData(const std::string& plain);
  // `dataForExternalBrowser` = the cipher text of `plain`.
  void setDataForExternalBrowser(const std::string& plain);
  // The plain texts of the two fields.
  std::string getData() const;
  std::string getDataForExternalBrowser() const;

  // Runs the form (see above). On true, `outcome` tells whether the answer
  // said "result_ok" (true) or "result_cancel" (false), `text` holds the
  // deciphered answer value when the answer carried one, and `browserType`
  // the way that answered. False with `text` "error: " when no way gave an
  // answer; false with `outcome` and `text` untouched for an answer that
  // says neither. `links` (may be null) receives every URL a way looks at.
  // a, b, c and d go unchanged to the host's internal-browser callback.
  bool execute(std::optional<bool>& outcome, std::string& text, int mode, BrowserType& browserType,
               LinkCollector* links, int a, int b, bool c, int d);

  WebFormDataBase& formData;
  TypesDll::VELGUID session;
  UrlSwitch::FunctionCodes code;
  std::string data;
  std::string dataForExternalBrowser;
  bool tryAllUrls = true;
  std::string resultUrl;
  // Fetch the download way's answers on two worker threads.
  bool useWorkers = false;
  // (message, detail) pairs written by execute, for the caller's callers.
  std::vector<std::pair<std::string, std::string>> log;
};

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_WEBFORM_H_
