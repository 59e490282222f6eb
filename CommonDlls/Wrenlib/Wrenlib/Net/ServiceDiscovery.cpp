#include "Wrenlib/Net/ServiceDiscovery.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "Types/Base/MessageStore.h"
#include "Types/Base/Registry.h"
#include "Types/Base/TextLog.h"
#include "Types/Base/Thread.h"
#include "Types/Base/internal/CarriedException.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Platform/internal/Dns.h"
#include "Types/Platform/internal/System.h"
#include "Wrenlib/Net/internal/DiscoveryRecords.h"
#include "Wrenlib/Net/internal/NetworkSettings.h"
#include "Wrenlib/Net/internal/ServiceDiscovery.h"

namespace Wrenlib {
namespace Net {
namespace ServiceDiscovery {
namespace {

constexpr char kSiteNothingFound[] = "4568DB0F-12BF-45FD-9B2C-3B5F2AC6B177";
constexpr char kSiteSomeFailed[] = "4568DB0F-12BF-45FD-9B2C-BB5F2AC6B17A";
constexpr char kDomainsKey[] = "Environment Params";
constexpr char kDomainsValue[] = "Domains";

// The process-wide discovery. The list is written by the discovery thread
// alone while `running` is set and read by callers only after they saw it
// clear (or after joining the thread); the error text has a lock of its
// own, so it can be read while the thread appends to it.
struct State {
  std::mutex lock;  // serialises getServiceURL; never taken by the thread
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<bool> discovered{false};
  std::atomic<bool> stopping{false};
  URLs list;
  std::mutex error_lock;
  std::string error;
  // Running out of memory, or a read without an answer, that ended the
  // discovery on its thread, for the caller that joins it.
  TypesDll::internal::CarriedException ended;

  // The discovery ends before the library unloads: it stops after the
  // query at work, whose resolver time-outs bound the wait, and records
  // nothing more.
  ~State() {
    stopping = true;
    if (thread.joinable()) thread.join();
  }

  void AppendError(const std::string& text) {
    if (text.empty()) return;
    std::lock_guard<std::mutex> hold(error_lock);
    error += text;
  }
  std::string Error() {
    std::lock_guard<std::mutex> hold(error_lock);
    return error;
  }
  std::size_t ErrorSize() {
    std::lock_guard<std::mutex> hold(error_lock);
    return error.size();
  }

  // Drops what a discovery that is not done found: its URLs, and the
  // messages it appended to the error text after its first `kept_error`
  // bytes. Allocates nothing.
  void DropDiscovery(std::size_t kept_error) {
    list.urls.clear();
    list.cursor = 0;
    std::lock_guard<std::mutex> hold(error_lock);
    if (error.size() > kept_error) error.resize(kept_error);
  }
};

State& TheState() {
  static State state;
  return state;
}

// The answers of the configured DNS server.
class DnsResolver : public detail::Resolver {
 public:
  explicit DnsResolver(std::string server) { options_.server = std::move(server); }
  int32_t Ptr(const std::string& name, std::string* host) override {
    return platform::DnsQueryPtr(name, options_, host);
  }
  int32_t Srv(const std::string& name, platform::DnsSrvRecord* record) override {
    return platform::DnsQuerySrv(name, options_, record);
  }
  int32_t Txt(const std::string& name, std::vector<std::string>* strings) override {
    return platform::DnsQueryTxt(name, options_, strings);
  }

 private:
  platform::DnsOptions options_;
};

using TypesDll::internal::NoAnswer;
using Unanswered = TypesDll::internal::CarriedPastGuard<NoAnswer>;

std::string DebugKey() { return TypesDll::Registry::getRegistryRoot() + "Debug"; }
std::string DomainsKey() { return TypesDll::Registry::getRegistryRoot() + kDomainsKey; }

// The text of a REG_SZ value ("" when it is missing); raises NoAnswer when
// the store gives no answer for it.
std::string ReadAnswered(platform::HKEY root, const std::string& key, const std::string& name) {
  return TypesDll::Registry::internal::ReadStringAnswered(root, key, name, 0)
      .value_or(std::string());
}

// What the settings give the discovery, read by the caller before the
// thread starts. Every value decides what is discovered, kept and written
// back, so a read that gets no answer raises NoAnswer there: no discovery
// starts.
struct Setup {
  bool test = false;
  detail::Defaults defaults;
  std::string dns_server;
  // "DMXRecord_URL" followed by the label's number: replaces the URL made
  // for that label when not empty.
  std::string replacements[2];
};

// The setup; `test` unknown: read from the switch of UrlSwitch::get.
Setup ReadSetup(std::optional<bool> test) {
  using namespace TypesDll::Registry;
  Setup setup;
  setup.test = test ? *test
                    : internal::ReadValueAnswered<bool>(platform::HKEY_CURRENT_USER,
                                                        makeSubKeyVersionSpecific("Debug"),
                                                        "getServiceURL_testOn", getRegSamModifier())
                          .value_or(false);
  setup.defaults = detail::LoadDefaults();
  setup.dns_server = Settings::ReadAnswered(Settings::kDnsServer, "");
  for (int label = 1; label <= 2; ++label) {
    setup.replacements[label - 1] = ReadAnswered(platform::HKEY_CURRENT_USER, DebugKey(),
                                                 "DMXRecord_URL" + std::to_string(label));
  }
  return setup;
}

// The list the last discovery that found URLs saved: the current user's
// copy, or the machine's when the user's holds fewer than two URLs. Raises
// NoAnswer when the store gives none.
std::string SavedDomains() {
  std::string saved = ReadAnswered(platform::HKEY_CURRENT_USER, DomainsKey(), kDomainsValue);
  if (std::count(saved.begin(), saved.end(), '?') < 2) {
    saved = ReadAnswered(platform::HKEY_LOCAL_MACHINE, DomainsKey(), kDomainsValue);
  }
  return saved;
}

// A read of the saved copy that gets no answer goes through `unanswered`
// and ends the discovery (see RunDiscovery).
void DiscoverAll(State& state, const Setup& setup, Unanswered& unanswered) {
  DnsResolver resolver(setup.dns_server);
  for (int label = 1; label <= 2 && !state.stopping; ++label) {
    // Any other failure of one label ends that label only; running out of
    // memory ends the discovery (see RunDiscovery).
    TypesDll::internal::OrOnException([&] {
      std::string url;
      std::string errors;
      const bool made =
          detail::DiscoverLabel(label, setup.test, setup.defaults, resolver, &url, &errors);
      state.AppendError(errors);
      if (!made) return;
      const std::string& replacement = setup.replacements[label - 1];
      if (!replacement.empty()) url = replacement;
      state.list.urls.push_back(url);
      state.list.cursor = 0;
    });
  }

  // The library is unloading: what is left undone stays undone.
  if (state.stopping) return;
  if (!state.list.urls.empty()) {
    TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, DomainsKey(), kDomainsValue,
                                    state.list.toString(), 0);
    return;
  }
  const std::string saved = unanswered.Run(SavedDomains);
  state.list.fromString(saved);
  state.list.cursor = 0;
  LogError("Service discover failed");
  for (const std::string& url : state.list.urls) LogError("load from reg: " + url);
}

void Finish(State& state, const std::string& fallback_url) {
  std::string error = state.Error();
  if (state.list.urls.empty()) {
    if (error.empty()) {
      error = "Unknown error";
      std::lock_guard<std::mutex> hold(state.error_lock);
      state.error = error;
    }
    LogErrorForVelorin(TypesDll::Log::eThemeCrash, kSiteNothingFound, 0, error);
    state.list.urls.push_back(fallback_url);
    state.list.cursor = 0;
  } else if (!error.empty()) {
    LogErrorForVelorin(TypesDll::Log::eThemeCrash, kSiteSomeFailed, 0, error);
  }
}

void RunDiscovery(State* state, const Setup setup) {
  std::size_t kept_error = std::string::npos;
  // The thread's work is one operation that passes running out of memory
  // on: a label, or the body, ended by any other failure ends there, the
  // finish below still runs, and the list is published as it stands. A
  // discovery cut short by running out of memory, wherever it was, or by a
  // read of the saved copy that got no answer, is not done: it is carried
  // to the caller that joins the thread, nothing of it is kept or recorded,
  // and the next call discovers again.
  const bool whole = state->ended.Catch([&] {
    kept_error = state->ErrorSize();
    const TypesDll::internal::PassesOutOfMemory passes;
    TypesDll::internal::OrOnExceptionCarrying<NoAnswer>(false, [&](Unanswered& unanswered) {
      TypesDll::Thread::SetName(platform::CurrentThreadId(), "Wrenlib::Net::ServiceDiscovery");
      DiscoverAll(*state, setup, unanswered);
      return true;
    });
    TypesDll::internal::OrOnException([&] {
      if (!state->stopping) Finish(*state, setup.defaults.fallback_url);
    });
  });
  if (whole) {
    state->discovered = true;
  } else {
    state->DropDiscovery(kept_error);
  }
  state->running = false;
}

void JoinFinished(State& state) {
  if (state.thread.joinable()) state.thread.join();
}

// getServiceURL, with `test` unknown read from the switch of UrlSwitch::get
// by the call that starts the discovery. Reads the settings and waits for
// the discovery on the network: one operation, which passes running out of
// memory to its caller.
URLs Discover(bool wait, std::optional<bool> test) {
  const TypesDll::internal::PassesOutOfMemory passes;
  State& state = TheState();
  std::lock_guard<std::mutex> hold(state.lock);
  // A discovery started without waiting is joined here: this caller waits
  // for its full list, as the next caller must.
  JoinFinished(state);
  if (state.discovered) return state.list;

  // A setting without an answer ends the call here, before anything is
  // started, kept or written.
  Setup setup = ReadSetup(test);
  state.running = true;
  state.ended = TypesDll::internal::CarriedException();
  try {
    state.thread = std::thread(&RunDiscovery, &state, std::move(setup));
  } catch (...) {
    // Left set, the flag would hold every later caller for ever.
    state.running = false;
    throw;
  }
  if (!wait) return URLs();
  state.thread.join();
  state.ended.RaiseIfAny();
  return state.list;
}

}  // namespace

URLs getServiceURL(bool wait, bool test) {
  // A discovery whose settings get no answer keeps and gives nothing: the
  // caller gets no URL, as from a call that does not wait.
  return TypesDll::internal::OrWithoutAnswer(URLs(), [&] { return Discover(wait, test); });
}

std::string getServiceError() { return TheState().Error(); }

namespace detail {

URLs getSwitchedServiceURL() { return Discover(true, std::nullopt); }

void MakeSwitchedDiscovery() {
  // Any failure but a read without an answer leaves the discovery to
  // UrlSwitch::get, which reports it as it always did.
  TypesDll::internal::OrOnExceptionCarrying<NoAnswer>(false, [](Unanswered& unanswered) {
    unanswered.Run(getSwitchedServiceURL);
    return true;
  });
}

void ResetForTesting() {
  State& state = TheState();
  std::lock_guard<std::mutex> hold(state.lock);
  JoinFinished(state);
  state.list = URLs();
  state.discovered = false;
  state.running = false;
  state.stopping = false;
  std::lock_guard<std::mutex> hold_error(state.error_lock);
  state.error.clear();
}

void SetServiceURLsForTesting(const URLs& urls) {
  State& state = TheState();
  std::lock_guard<std::mutex> hold(state.lock);
  JoinFinished(state);
  state.list = urls;
  state.list.cursor = 0;
  state.discovered = true;
  std::lock_guard<std::mutex> hold_error(state.error_lock);
  state.error.clear();
}

}  // namespace detail

}  // namespace ServiceDiscovery
}  // namespace Net
}  // namespace Wrenlib
