// The usage recording interface over a fresh telemetry store: a fresh
// registry, the UTC time zone, the clock of TelemetryStoreFixture, drive D:
// whose common support folder D:\data\Support\ holds the id maps, and the
// recording released before and after each test so that each test makes a
// new store. The switches it changes are put back afterwards and the
// pending-command queue is emptied.
#ifndef TESTS_WRENLIB_TELEMETRY_RECORDINGFIXTURE_H_
#define TESTS_WRENLIB_TELEMETRY_RECORDINGFIXTURE_H_

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/Recording.h"
#include "support/FolderValues.h"
#include "support/MappedDrive.h"
#include "support/Scratch.h"
#include "support/TelemetryStoreFixture.h"

namespace tessaron_test {

struct RecordingFixture : MappedDrive, TelemetryStoreFixture {
  static constexpr char kRoot[] = "Software\\Velorin\\RecordingTest\\";

  RecordingFixture() {
    Telemetrics::clean_up();
    UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}});
    BOOST_REQUIRE(TypesDll::File::create_directories(std::string("D:\\data\\Support")));
    WriteFileBytes(dir.File("data/Support/idds.csv"), "IDD_OPEN;120\r\n");
  }
  ~RecordingFixture() {
    Telemetrics::start_recording_last_command_ends();
    while (!Telemetrics::pending_commands().empty()) Telemetrics::last_command_ended();
    Telemetrics::deactivate_hotkey_recording();
    Telemetrics::set_process_getter(nullptr);
    Telemetrics::clean_up();
    ForgetFolderValues();
  }

  // The stored commands named `name`, in the store's order.
  static std::vector<Telemetrics::CommandDataRecord> Commands(const std::string& name) {
    std::vector<Telemetrics::CommandDataRecord> found;
    for (const auto& record : Telemetrics::load_command_data()) {
      if (record.name == name) found.push_back(record);
    }
    return found;
  }
  // The one stored command named `name` (a default record when there is
  // not exactly one).
  static Telemetrics::CommandDataRecord Command(const std::string& name) {
    const auto found = Commands(name);
    BOOST_TEST(found.size() == 1u, "commands named " << name << ": " << found.size());
    return found.size() == 1 ? found[0] : Telemetrics::CommandDataRecord();
  }
  static std::vector<std::string> PendingNames() {
    std::vector<std::string> names;
    for (const auto& entry : Telemetrics::pending_commands()) names.push_back(entry.first);
    return names;
  }
};

}  // namespace tessaron_test

#endif  // TESTS_WRENLIB_TELEMETRY_RECORDINGFIXTURE_H_
