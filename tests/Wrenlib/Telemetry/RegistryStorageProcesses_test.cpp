// Two host instances recording at once: two processes, each with its own
// session and store, write into one registry tree and read back only what
// belongs to each session.
//
// The children are forked before this process draws a session id or opens
// the registry, so each draws its own id; they leave with _exit.
#include <sys/wait.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <functional>
#include <set>
#include <string>

#include "Types/Base/ProcessSettings.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Telemetry/internal/Clock.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"
#include "support/ScopedTimeZone.h"
#include "support/TempRegistry.h"

using namespace Telemetrics;

namespace {

constexpr int kCommands = 40;

int64_t FixedNow() { return 1772884800; }

pid_t Spawn(const std::function<int()>& body) {
  platform::ResetRegistryStores();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  BOOST_REQUIRE(pid > 0);
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One instance: starts its session, records commands and a dialog, and
// ends its session when `ends`. Exit code 0 when its own records read back
// complete.
int Instance(int32_t processId, bool ends) {
  RegistryStorage store;
  store.open();
  store.add_pid_to_session(processId);
  store.add_session_start();
  for (int i = 1; i <= kCommands; ++i) {
    store.add_command(TOOLBAR, "Wall", i);
    store.set_command_end_time("Wall", i);
  }
  store.add_dialog(COMMAND, 1, 1, "Settings " + std::to_string(processId));
  if (ends) store.add_session_end();
  SessionKey key;
  if (!store.find_session_key(TypesDll::getSessionID(), key)) return 2;
  return store.load_session_commands(key).size() == kCommands ? 0 : 3;
}

}  // namespace

BOOST_AUTO_TEST_CASE(TwoInstancesShareTheTree) {
  tessaron_test::TempRegistry registry;
  tessaron_test::ScopedTimeZone zone("UTC");
  set_telemetry_clock(&FixedNow);

  const pid_t first = Spawn([] { return Instance(101, true); });
  const pid_t second = Spawn([] { return Instance(202, false); });
  BOOST_TEST(WaitExit(first) == 0);
  BOOST_TEST(WaitExit(second) == 0);

  RegistryStorage reader;
  reader.open();
  const std::vector<SessionKey> keys = reader.session_keys();
  BOOST_REQUIRE(keys.size() == 2u);
  BOOST_TEST(keys[0].second != keys[1].second);

  std::set<int32_t> processes;
  for (const SessionDataRecord& session : reader.load_session_data()) {
    processes.insert(session.processId);
    BOOST_TEST((session.sessionEnd == -1) == (session.processId == 202));
  }
  BOOST_TEST(processes == (std::set<int32_t>{101, 202}), boost::test_tools::per_element());
  BOOST_TEST(reader.load_command_data().size() == 2u * kCommands);
  for (const SessionKey& key : keys) {
    const std::vector<DialogDataRecord> dialogs = reader.load_session_dialogs(key);
    BOOST_REQUIRE(dialogs.size() == 1u);
    const int32_t process = reader.load_session(key.second).processId;
    BOOST_TEST(dialogs[0].name == "Settings " + std::to_string(process));
  }

  // Only the instance still running is listed as running.
  platform::HKEY running = nullptr;
  const std::string path = reader.root_key() + "\\Running sessions";
  BOOST_REQUIRE(platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, path.c_str(), 0,
                                        platform::KEY_READ, &running) == 0);
  platform::DWORD values = 0;
  platform::RegQueryInfoKeyW(running, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr);
  platform::RegCloseKey(running);
  BOOST_TEST(values == 1u);
  set_telemetry_clock(nullptr);
}
