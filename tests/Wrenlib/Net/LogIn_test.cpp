/*
 * Tests the log-in front end against host callbacks that each record one text line, so tests can
 * check which callbacks ran, in what order and with what values. HostCallbacks resets the module's
 * shared state around each test. All builds callbacks that answer from the fixture's fields, so a
 * test sets a field before initialize to steer them. The cases cover a module with no callbacks,
 * the single lazy load of the stored user, the log-in outcomes with their store step, log-out, and
 * callbacks passed straight through.
 */
#include "Wrenlib/Net/LogIn.h"

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Wrenlib/Net/internal/LogIn.h"

namespace LogIn = Wrenlib::CRM::LogIn;
using LogInResult = LogIn::Functions::LogInResult;

namespace {

// The host's callbacks, recording every call as one line.
struct HostCallbacks {
  // Resetting on both sides keeps state from an earlier test, even one that failed midway, out of
  // the next.
  HostCallbacks() { LogIn::detail::ResetForTesting(); }
  ~HostCallbacks() { LogIn::detail::ResetForTesting(); }

  // Callbacks that answer from the fields below.
  LogIn::Functions All() {
    LogIn::Functions f;
    // logIn records the host texts and both flags it receives, then overwrites h1 and the user
    // fields; the id and the return value come from logInId and logInResult.
    f.logIn = [this](std::string& h1, std::string& h2, bool first, std::string& name,
                     std::string& id, std::string& email, bool second) {
      calls.push_back("logIn " + h1 + "," + h2 + "," + std::to_string(first) + "," +
                      std::to_string(second));
      h1 = "H1";
      name = "Ann";
      id = logInId;
      email = "ann@example.org";
      return logInResult;
    };
    // load fills both host texts and the user; a cleared loadId yields a user with no id, which
    // the tests treat as not logged on.
    f.load = [this](std::string& h1, std::string& h2, std::string& name, std::string& id,
                    std::string& email) {
      calls.push_back("load");
      h1 = "h1";
      h2 = "h2";
      name = "Bob";
      id = loadId;
      email = "bob@example.org";
      return loadResult;
    };
    // store records exactly what it gets, so log-out's empty texts show as "store ,,".
    f.store = [this](const std::string& name, const std::string& id, const std::string& email) {
      calls.push_back("store " + name + "," + id + "," + email);
      return storeResult;
    };
    f.customLogIn = [this](std::string& text) {
      calls.push_back("custom " + text);
      return true;
    };
    f.userParameters = [this](const std::string& id, std::string& out) {
      calls.push_back("parameters " + id);
      out = "p";
      return true;
    };
    return f;
  }

  std::vector<std::string> calls;
  // By default a stored user u1 loads, and a log-in succeeds as u2 with a successful store.
  std::string logInId = "u2";
  LogInResult logInResult = LogIn::Functions::LoggedOn;
  std::string loadId = "u1";
  bool loadResult = true;
  bool storeResult = true;
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(LogInTest, HostCallbacks)

BOOST_AUTO_TEST_CASE(WithoutCallbacksNothingIsAvailable) {
  std::string text = "t";
  // With no callbacks every query is false or empty and the text argument is left as it was;
  // logOut is called only to show it runs.
  BOOST_TEST(!LogIn::isLoggedOn());
  BOOST_TEST(LogIn::getUserID().empty());
  BOOST_TEST(LogIn::getUserName().empty());
  BOOST_TEST(LogIn::getEmail().empty());
  BOOST_TEST(LogIn::logIn(true, false) == LogIn::Functions::NotAvailable);
  BOOST_TEST(!LogIn::storeParams());
  BOOST_TEST(!LogIn::loadParams());
  BOOST_TEST(!LogIn::isCustomLoginEnabled(text));
  BOOST_TEST(!LogIn::getUserParametes(text));
  BOOST_TEST(text == "t");
  LogIn::logOut();
}

BOOST_AUTO_TEST_CASE(TheStoredUserIsLoadedOnceByTheGettersAndAgainByLoadParams) {
  LogIn::initialize(All());
  BOOST_TEST(LogIn::isLoggedOn());
  // The first getter triggers the one load; the getters after it reuse that result.
  BOOST_TEST(LogIn::getUserID() == "u1");
  BOOST_TEST(LogIn::getUserName() == "Bob");
  BOOST_TEST(LogIn::getEmail() == "bob@example.org");
  BOOST_TEST(calls == std::vector<std::string>{"load"});
  // loadParams calls load again even though the user is already loaded.
  BOOST_TEST(LogIn::loadParams());
  BOOST_TEST(calls.size() == 2u);
}

BOOST_AUTO_TEST_CASE(AFailedLoadIsNotRepeatedByTheGetters) {
  loadResult = false;
  loadId.clear();
  LogIn::initialize(All());
  BOOST_TEST(!LogIn::isLoggedOn());
  // Asking again after a failed load does not retry it.
  BOOST_TEST(!LogIn::isLoggedOn());
  BOOST_TEST(LogIn::getUserID().empty());
  BOOST_TEST(calls == std::vector<std::string>{"load"});
  BOOST_TEST(!LogIn::loadParams());
}

BOOST_AUTO_TEST_CASE(LogInWhileLoggedOnCallsNothing) {
  LogIn::initialize(All());
  // The loaded id already counts as logged on, so logIn returns LoggedOn without calling the host.
  BOOST_TEST(LogIn::logIn(true, true) == LogIn::Functions::LoggedOn);
  BOOST_TEST(calls == std::vector<std::string>{"load"});
}

BOOST_AUTO_TEST_CASE(LogInResults) {
  const struct {
    const char* name;
    int callback;
    bool store_set;
    bool store_result;
    int expected;
    bool store_called;
  } rows[] = {
      {"stored", 4, true, true, 4, true},
      {"store fails", 4, true, false, 5, true},
      {"no store callback", 4, false, false, 5, false},
      {"cancelled", 1, true, true, 1, false},
      {"host value passed through", 77, true, true, 77, false},
      {"not available from the host", 0, true, true, 0, false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      // The fixture resets only once per test case, so each row needs its own reset and an empty
      // record.
      LogIn::detail::ResetForTesting();
      calls.clear();
      loadId.clear();  // nobody stored
      logInResult = static_cast<LogInResult>(row.callback);
      storeResult = row.store_result;
      LogIn::Functions f = All();
      if (!row.store_set) f.store = nullptr;
      LogIn::initialize(f);
      BOOST_TEST(LogIn::logIn(true, false) == row.expected);
      // The first record is the load that logIn makes; its h1 and h2 are what the logIn callback
      // receives.
      BOOST_TEST(calls.at(1) == "logIn h1,h2,1,0");  // the loaded host texts go in
      BOOST_TEST((calls.size() == 3u) == row.store_called);
      if (row.store_called) BOOST_TEST(calls.at(2) == "store Ann,u2,ann@example.org");
      // What the callback filled is kept.
      BOOST_TEST(LogIn::getUserID() == "u2");
      BOOST_TEST(LogIn::getUserName() == "Ann");
    }
  }
}

BOOST_AUTO_TEST_CASE(LogOutStoresEmptyTextsAndKeepsTheLoadedState) {
  LogIn::initialize(All());
  BOOST_TEST(LogIn::isLoggedOn());
  LogIn::logOut();
  BOOST_TEST(!LogIn::isLoggedOn());
  BOOST_TEST(LogIn::getUserName().empty());
  // logOut stores empty name, id and email and does not load again.
  BOOST_TEST(calls == (std::vector<std::string>{"load", "store ,,"}));
  // The host texts stay: a log-in after the log-out hands them on.
  BOOST_TEST(LogIn::logIn(false, true) == LogIn::Functions::LoggedOn);
  BOOST_TEST(calls.at(2) == "logIn h1,h2,0,1");
}

BOOST_AUTO_TEST_CASE(PassThroughCallbacks) {
  LogIn::initialize(All());
  std::string text = "x";
  BOOST_TEST(LogIn::isCustomLoginEnabled(text));
  BOOST_TEST(LogIn::getUserID() == "u1");
  BOOST_TEST(LogIn::storeParams());
  storeResult = false;
  BOOST_TEST(!LogIn::storeParams());
  std::string parameters;
  BOOST_TEST(LogIn::getUserParametes(parameters));
  BOOST_TEST(parameters == "p");
  // The custom check runs without a load, getUserID loads once, each storeParams stores the loaded
  // user whatever the result, and the parameters callback receives the loaded id.
  BOOST_TEST(calls == (std::vector<std::string>{"custom x", "load", "store Bob,u1,bob@example.org",
                                                "store Bob,u1,bob@example.org", "parameters u1"}));
}

BOOST_AUTO_TEST_CASE(UserParametersNeedALoggedOnUser) {
  loadId.clear();
  LogIn::initialize(All());
  std::string parameters = "kept";
  // Without an id the parameters callback is never called, and the output keeps its text.
  BOOST_TEST(!LogIn::getUserParametes(parameters));
  BOOST_TEST(parameters == "kept");
  BOOST_TEST(calls == std::vector<std::string>{"load"});
}

BOOST_AUTO_TEST_CASE(InitializeReplacesEveryCallback) {
  LogIn::initialize(All());
  // An empty Functions replaces the earlier set, so nothing is called afterwards, not even load.
  LogIn::initialize(LogIn::Functions());
  std::string text;
  BOOST_TEST(!LogIn::isLoggedOn());
  BOOST_TEST(!LogIn::isCustomLoginEnabled(text));
  BOOST_TEST(calls.empty());
}

BOOST_AUTO_TEST_SUITE_END()
