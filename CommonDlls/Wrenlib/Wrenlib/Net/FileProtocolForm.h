// The file-protocol form "GetFileProtocol": asks the web service which
// file-transfer endpoint and credentials the installation uses for uploads,
// and the process-wide copy of that answer that the uploads use.
//
// Threads: Launch runs the form on the caller's thread and blocks until it
// has answered or failed. getFileProtocol serialises its callers under a
// lock of its own, held while the form runs.
#ifndef WRENLIB_NET_FILEPROTOCOLFORM_H_
#define WRENLIB_NET_FILEPROTOCOLFORM_H_

#include <string>
#include <utility>
#include <vector>

#include "Wrenlib/Net/FileProtocol.h"
#include "Wrenlib/Net/LinkCollector.h"
#include "Wrenlib/Net/WebForm.h"
#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace CRM {
namespace FileProtocol {

// Runs the form (function code 16, download only) with the pairs "pwd" and
// "build" of `data` ("ex" = "true" added for the external browser). Clears
// `response` first and, when the form answers, reads the answer record into
// it. `log` becomes the form's log lines, whatever the outcome, the
// password of the answer masked and the enciphered answer value of the
// received line replaced by "***". `browserType` and `links` (may be null)
// pass through to WebForm::execute, whose result is returned.
WRENLIB_API bool Launch(const QueryData &data, QueryResponse &response,
                        std::vector<std::pair<std::string, std::string>> &log,
                        Wrenlib::Net::BrowserType &browserType, Wrenlib::Net::LinkCollector *links);

}  // namespace FileProtocol
}  // namespace CRM

namespace Net {
namespace ServiceDiscovery {

// The file-transfer protocol text for the installation `serial`. The first
// call of the process, and every call with `force`, runs the form with the
// host's build number and keeps its answer; when the form fails, the
// fallback endpoint of the installation's settings (SecretSettings.h) is
// kept instead and the form is not run again until `force`. Gives back the
// server always, and the user and the password only when the kept answer
// holds them (otherwise they are left as they were). A fetch that runs out
// of memory, in the form or in a transfer below it, is no failed form: it
// raises std::bad_alloc, keeps nothing (an answer kept before stays), and
// the next call fetches again. Nor is a fetch for which the settings
// store gives no answer (a busy store, no descriptor free), for the
// settings of the service discovery whose URLs the form needs (the form is
// then not sent) or for the fallback: it keeps nothing (an answer kept
// before stays, else the next call fetches again), and that call gets the
// fallback, or an empty protocol and server (the user and the password
// left as they were) when the store gives no answer for the fallback.
WRENLIB_API std::string getFileProtocol(const std::string &serial, std::string &server,
                                        std::string &user, std::string &password, bool force);

}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_FILEPROTOCOLFORM_H_
