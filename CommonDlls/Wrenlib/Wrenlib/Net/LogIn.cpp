/*
 * Keeps the host's user texts in one process-wide State behind a mutex and reaches the host only
 * through the registered callbacks. The getters go through LoadedCopy, which runs the one lazy
 * load under the lock and returns a copy of one field. logIn, storeParams and loadParams copy the
 * texts out with CopyTexts, call their callback without the lock, and write back with StoreTexts.
 * initialize writes the callbacks without the lock, so it must come before any other call.
 */
#include "Wrenlib/Net/LogIn.h"

#include <mutex>
#include <utility>

#include "Wrenlib/Net/internal/LogIn.h"

namespace Wrenlib {
namespace CRM {
namespace LogIn {

namespace {

struct Texts {
  std::string host1;
  std::string host2;
  std::string name;
  std::string id;
  std::string email;
};

struct State {
  std::mutex lock;
  Texts texts;
  // Set by the first lazy load or by loadParams, and never cleared by logOut, so an emptied user
  // is not loaded again by the next getter.
  bool loaded = false;
  Functions functions;
};

// A function-local static, built on first use; C++ makes that construction safe when several
// threads get there at once.
State& state() {
  static State instance;
  return instance;
}

// Under the lock: loads the stored user once per process, also when the
// load fails.
void LoadOnceLocked(State& s) {
  // Without a load callback the flag stays false, so a callback registered later still gets its
  // one load.
  if (s.loaded || !s.functions.load) return;
  Texts& t = s.texts;
  s.functions.load(t.host1, t.host2, t.name, t.id, t.email);
  s.loaded = true;
}

Texts CopyTexts() {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.texts;
}

void StoreTexts(Texts texts, bool loaded) {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.texts = std::move(texts);
  if (loaded) s.loaded = true;
}

// `field` picks the text to copy, e.g. &Texts::id gives the identifier after the lazy load.
std::string LoadedCopy(std::string Texts::*field) {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  LoadOnceLocked(s);
  return s.texts.*field;
}

}  // namespace

void initialize(Functions functions) { state().functions = std::move(functions); }

bool isLoggedOn() { return !LoadedCopy(&Texts::id).empty(); }
std::string getUserID() { return LoadedCopy(&Texts::id); }
std::string getUserName() { return LoadedCopy(&Texts::name); }
std::string getEmail() { return LoadedCopy(&Texts::email); }

Functions::LogInResult logIn(bool first, bool second) {
  // isLoggedOn runs the lazy load first, so a user stored earlier counts before any dialog is
  // shown.
  if (isLoggedOn()) return Functions::LoggedOn;
  const Functions& functions = state().functions;
  if (!functions.logIn) return Functions::NotAvailable;
  // The host's dialog may take long: it works on a copy, without the lock.
  Texts t = CopyTexts();
  const Functions::LogInResult result =
      functions.logIn(t.host1, t.host2, first, t.name, t.id, t.email, second);
  // The copy replaces all five texts even when the result is not LoggedOn, so whatever the
  // callback wrote stays; a change made by another thread meanwhile is replaced.
  StoreTexts(t, false);
  if (result != Functions::LoggedOn) return result;
  // With NotStored the texts are still kept in memory, so isLoggedOn gives true from then on.
  return functions.store && functions.store(t.name, t.id, t.email) ? Functions::LoggedOn
                                                                   : Functions::NotStored;
}

void logOut() {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.texts.name.clear();
  s.texts.id.clear();
  s.texts.email.clear();
  if (s.functions.store) s.functions.store(s.texts.name, s.texts.id, s.texts.email);
}

bool storeParams() {
  const Functions& functions = state().functions;
  if (!functions.store) return false;
  const Texts t = CopyTexts();
  return functions.store(t.name, t.id, t.email);
}

bool loadParams() {
  const Functions& functions = state().functions;
  if (!functions.load) return false;
  Texts t = CopyTexts();
  const bool loaded = functions.load(t.host1, t.host2, t.name, t.id, t.email);
  // Marks the state loaded even when the load fails, so no lazy load follows.
  StoreTexts(std::move(t), true);
  return loaded;
}

bool isCustomLoginEnabled(std::string& text) {
  const Functions& functions = state().functions;
  return functions.customLogIn && functions.customLogIn(text);
}

bool getUserParametes(std::string& parameters) {
  const Functions& functions = state().functions;
  if (!functions.userParameters) return false;
  // getUserID runs the lazy load, so a stored user counts here too.
  const std::string id = getUserID();
  if (id.empty()) return false;
  return functions.userParameters(id, parameters);
}

namespace detail {

void ResetForTesting() {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.texts = Texts();
  s.loaded = false;
  s.functions = Functions();
}

}  // namespace detail
}  // namespace LogIn
}  // namespace CRM
}  // namespace Wrenlib
