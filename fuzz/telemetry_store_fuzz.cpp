// Fuzzes the readers of the registry telemetry store over a tree of
// arbitrary key names, value names, kinds and sizes below its "dates" key.
//
// Input: a sequence of values to store, each made of a shape byte (which
// of the date, session, category, name and id come from fixed names and
// which from the input), a value-name byte, a kind byte and a size byte,
// followed by the names and bytes it takes from the input.
//
// Invariants: nothing crashes; every session has exactly one user-data and
// one session record; every record names a session of the store; the
// loaders over the store give what the per-session readers give together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "RegistryTreeInput.h"
#include "TemporaryStore.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Telemetry/internal/RegistryStorage.h"

namespace {

using namespace Telemetrics;
using fuzz_support::Input;
using fuzz_support::Pick;

const wchar_t* const kDates[] = {L"2026.03.07", L"2025.12.31"};
const wchar_t* const kSessions[] = {L"A", L"b"};
const wchar_t* const kCategories[] = {L"Commands",  L"Dialogs",      L"File operations",
                                      L"User data", L"Session data", L"Session data\\Idle times"};
const wchar_t* const kValueNames[] = {L"Source",          L"StartTime",
                                      L"Q StartTime",     L"EndTime",
                                      L"Q EndTime",       L"ReturnId",
                                      L"FileSize",        L"IsFileLoad",
                                      L"Solids",          L"Edges",
                                      L"Faces",           L"Materials",
                                      L"Started program", L"Q Started program",
                                      L"Closed program",  L"Q Closed program",
                                      L"Idle Time",       L"Crash state",
                                      L"Process ID",      L"User ID",
                                      L"License",         L"IS LOGGED IN",
                                      L"Platform",        L"App version"};
const platform::DWORD kKinds[] = {platform::REG_NONE,  platform::REG_SZ,    platform::REG_BINARY,
                                  platform::REG_DWORD, platform::REG_QWORD, platform::REG_MULTI_SZ};

template <typename T, std::size_t N>
constexpr std::size_t Count(const T (&)[N]) {
  return N;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  UseTemporaryStore("/tmp/telemetry-store-fuzz-XXXXXX");
  RegistryStorage store;
  store.open();
  const std::wstring root(store.root_key().begin(), store.root_key().end());
  platform::RegDeleteTreeW(platform::HKEY_CURRENT_USER, root.c_str());

  Input in(data, size);
  for (int values = 0; values < 64 && !in.done(); ++values) {
    const uint8_t shape = in.Byte();
    std::wstring key = root + L"\\dates\\" + Pick(in, shape, 0, kDates) + L"\\" +
                       Pick(in, shape, 1, kSessions) + L"\\" + Pick(in, shape, 2, kCategories);
    if (shape & 0x08) key += L"\\" + in.Name();  // name key
    if (shape & 0x10) key += L"\\" + ((shape & 0x20) ? in.Name() : std::to_wstring(in.Byte()));
    const std::wstring valueName = (shape & 0x40) ? in.Name() : Pick(in, 0, 0, kValueNames);
    const platform::DWORD kind = kKinds[in.Byte() % Count(kKinds)];
    const std::string bytes = in.Bytes(in.Byte() % 17);
    platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER, key.c_str(), valueName.c_str(), kind,
                              reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<platform::DWORD>(bytes.size()));
  }

  const std::vector<SessionKey> keys = store.session_keys();
  std::set<std::string> sessions;
  for (const SessionKey& key : keys) sessions.insert(key.second);

  const auto commands = store.load_command_data();
  const auto dialogs = store.load_dialog_data();
  const auto files = store.load_file_operation_data();
  const auto users = store.load_user_data();
  const auto records = store.load_session_data();
  Check(users.size() == keys.size(), "one user-data record per session");
  Check(records.size() == keys.size(), "one session record per session");
  for (const auto& record : commands) Check(sessions.count(record.sessionId) == 1, "command");
  for (const auto& record : dialogs) Check(sessions.count(record.sessionId) == 1, "dialog");
  for (const auto& record : files) Check(sessions.count(record.sessionId) == 1, "file");

  std::size_t perSession = 0;
  for (const SessionKey& key : keys) {
    const TelemetricRecords bundle = store.load_session_records(key);
    perSession += bundle.commands.size() + bundle.dialogs.size() + bundle.fileOperations.size();
    Check(bundle.userData.size() == 1 && bundle.sessions.size() == 1, "bundle of one session");
    // The session record is loaded by session id, that is from the first
    // date holding it.
    SessionKey first;
    if (store.find_session_key(key.second, first) && first == key) {
      Check(bundle.sessions[0].sessionEnd >= store.get_last_activity(key),
            "loaded end before the last activity");
    }
  }
  Check(perSession == commands.size() + dialogs.size() + files.size(), "loaders agree");
  return 0;
}
