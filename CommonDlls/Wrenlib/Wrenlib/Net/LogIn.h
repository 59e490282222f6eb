// Wrenlib::CRM::LogIn: the signed-in user of the host (identifier, name and
// e-mail address) as the library and the host see it, reached through
// callbacks that the host registers for its own log-in dialogs and storage.
//
// The user counts as logged on while the identifier is not empty. The state
// starts empty; the first getter (or isLoggedOn) loads the stored user once
// through the load callback, also when that load fails. Two further texts of
// the host's own are only kept and passed to the log-in and load callbacks.
// An operation whose callback is absent gives false, an empty text or
// NotAvailable and changes nothing.
//
// Threads: one process-wide lock guards the state. The lazy load and logOut
// run the load and store callbacks under it, so those callbacks must not
// call back into isLoggedOn, the getters or logOut. logIn, storeParams,
// loadParams, isCustomLoginEnabled and getUserParametes call their
// callbacks without the lock, on copies of the state that they write back
// under it afterwards. initialize is not locked: the host calls it before
// any other operation.
#ifndef WRENLIB_NET_LOGIN_H_
#define WRENLIB_NET_LOGIN_H_

#include <cstdint>
#include <functional>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace CRM {
namespace LogIn {

// The host's callbacks; an empty one means the feature is absent.
struct WRENLIB_API Functions {
  // What a log-in gives. The library produces the three named values; any
  // other value comes from the host's callback and is passed through.
  enum LogInResult : std::int32_t {
    NotAvailable = 0,  // no log-in callback
    LoggedOn = 4,
    NotStored = 5,  // logged on, but the store callback is missing or failed
  };

  // (host text 1, host text 2, first flag, name, identifier, e-mail, second
  // flag): shows the host's log-in and fills the texts.
  std::function<LogInResult(std::string&, std::string&, bool, std::string&, std::string&,
                            std::string&, bool)>
      logIn;
  // (host text 1, host text 2, name, identifier, e-mail): fills the texts
  // from the host's store.
  std::function<bool(std::string&, std::string&, std::string&, std::string&, std::string&)> load;
  // (name, identifier, e-mail): stores them.
  std::function<bool(const std::string&, const std::string&, const std::string&)> store;
  // Whether the custom log-in is enabled for the text.
  std::function<bool(std::string&)> customLogIn;
  // (identifier, parameters out): the user's parameters.
  std::function<bool(const std::string&, std::string&)> userParameters;
};

// Replaces every registered callback by the argument's (an empty one clears
// it).
WRENLIB_API void initialize(Functions functions);

// Lazy load, then whether the identifier is not empty.
WRENLIB_API bool isLoggedOn();
// Lazy load, then a copy of the identifier, the name or the e-mail address.
WRENLIB_API std::string getUserID();
WRENLIB_API std::string getUserName();
WRENLIB_API std::string getEmail();

// LoggedOn at once while logged on; NotAvailable without a log-in callback.
// Otherwise the callback's result; on LoggedOn the store callback decides
// between LoggedOn and NotStored.
WRENLIB_API Functions::LogInResult logIn(bool first, bool second);
// Empties the identifier, the name and the e-mail address and hands the
// emptied texts to the store callback. The host texts and the loaded state
// stay.
WRENLIB_API void logOut();

// The store callback's result for the current user; false without it.
WRENLIB_API bool storeParams();
// Loads the user again through the load callback and gives its result;
// false without it.
WRENLIB_API bool loadParams();
// The custom log-in callback's result for `text`; false without it.
WRENLIB_API bool isCustomLoginEnabled(std::string& text);
// The user-parameters callback's result for the logged-on user; false
// without the callback or when nobody is logged on.
WRENLIB_API bool getUserParametes(std::string& parameters);

}  // namespace LogIn
}  // namespace CRM
}  // namespace Wrenlib

#endif  // WRENLIB_NET_LOGIN_H_
