// Wrenlib::Net::WebFormDataBase: the abstract base of every web form, which
// names the server form and waits for and unpacks its answer (see WebForm.h),
// and executeDialog, which runs the form's answer check on a second thread
// while its wait dialog is shown on the caller's thread.
//
// Threads: the caller's thread shows the dialog; the dialog thread runs
// checkResponse. The two share `stop` (atomic), `response` (written before
// the dialog thread ends, read after the join) and the dialog's registry
// value.
#ifndef WRENLIB_NET_WEBFORMDATABASE_H_
#define WRENLIB_NET_WEBFORMDATABASE_H_

#include <atomic>
#include <optional>
#include <string>

#include "Wrenlib/Net/WebFormWaitDialog.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

class WRENLIB_API WebFormDataBase {
 public:
  WebFormDataBase() = default;
  WebFormDataBase(const WebFormDataBase&) = delete;
  WebFormDataBase& operator=(const WebFormDataBase&) = delete;
  virtual ~WebFormDataBase();

  // Slot 1: waits for the answer of the external-browser way. Online (the
  // host's download callback set and the internet reachable), downloads
  // `pollUrl` + "&pkey=" + a new compact GUID; else, or without an answer
  // there, takes a clipboard text holding the Base64 of `session`. Either
  // must pass unpackResponse. With an answer, `response` = the unpacked
  // text and true; otherwise false once `stop` is set, else again after a
  // second. Runs on the dialog thread.
  virtual bool checkResponse();
  // Slot 2: cuts the answer out of a page: everything after the first
  // "<WebFormResult>", up to the last "<" that follows (when there is one).
  // False, `text` unchanged, without the marker.
  virtual bool unpackResponse(std::string& text);
  // Slot 3: shows the wait and gives the answer. Every form overrides it;
  // the shared wait that forms call is defined here: a wait dialog with the
  // message numbers 3499 and 5176 through executeDialog; on a true answer
  // check, `text` = `response` and true.
  virtual bool waitForResponse(std::string& text) = 0;
  // Slot 4: the server form's name.
  virtual std::string getFormName() = 0;

  // Starts the dialog thread, which names itself
  // "WebFormDataBase::executeDialog", sleeps 500 ms, runs checkResponse,
  // keeps its result and terminates `dialog`. Meanwhile shows `dialog` on
  // the calling thread; once it closes, sets `stop` and joins the thread.
  // Gives checkResponse's result. A thread that cannot be started raises
  // std::system_error; an exception of checkResponse is raised here after
  // the join.
  std::optional<bool> executeDialog(WebFormWaitDialogBase& dialog);

  std::string session;
  std::string pollUrl;
  std::string response;
  std::string text1;
  std::string text2;
  std::atomic<bool> stop{false};
};

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_WEBFORMDATABASE_H_
