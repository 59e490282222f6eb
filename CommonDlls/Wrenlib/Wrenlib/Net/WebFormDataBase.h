// Wrenlib::Net::WebFormDataBase: the abstract base of every web form, which
// names the server form and handles its answer, and executeDialog, which
// runs the form's answer check on a second thread while its wait dialog is
// shown on the caller's thread.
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

  // Waits for the answer until it arrives (true, `response` set) or `stop`
  // is set (false). Runs on the dialog thread.
  virtual bool checkResponse() = 0;
  // Extracts the answer from a page text.
  virtual bool unpackResponse(std::string& text) = 0;
  // Shows the wait and gives the answer.
  virtual bool waitForResponse(std::string& text) = 0;
  // The server form's name.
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
