// The statistics and crash uploads against a fake uploader, which keeps the
// files it is handed in a folder standing for the server, a local web
// server that receives the notices through the host's download callback,
// and this test process as the program's instance; the schedule run over a
// statistics folder at set times.
#include "Wrenlib/Telemetry/Upload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/Initialize.h"
#include "Types/Platform/PathMapper.h"
#include "UploadFixture.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Net/Url.h"
#include "Wrenlib/Telemetry/Recording.h"
#include "Wrenlib/Telemetry/internal/OldestInstance.h"
#include "Wrenlib/Telemetry/internal/TimeTexts.h"
#include "Wrenlib/Telemetry/internal/Upload.h"
#include "Wrenlib/Tools/System.h"
#include "support/EnvVar.h"
#include "support/FakeUploader.h"
#include "support/FileProtocolService.h"
#include "support/HeldStoreLock.h"
#include "support/LocalHttpServer.h"
#include "support/NonFileEntries.h"
#include "support/Scratch.h"
#include "support/TelemetryInstances.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

uint32_t Self() { return static_cast<uint32_t>(::getpid()); }

// 2026-01-01 00:00 UTC.
constexpr int64_t kJanuary1 = 1767225600;

// The upload surroundings, an endpoint answered by the form, this process
// as the only instance, and a temporary folder of the test's own.
struct TransferFixture : UploadFixture {
  ScratchDir tempDir;
  EnvVar temp{"TMPDIR", tempDir.path().c_str()};
  LocalHttpServer http;
  FileProtocolSurroundings net{kRoot, {http.url() + "/sw.php?"}, "SER-5", 3};
  FakeUploader uploader;

  TransferFixture() {
    net.service.Answer("{PR:3}ftp{SV:8}ftp.test{ACC:4}user{PW:4}pass");
    internal::reset_oldest_instance_cache();
    add_pid_to_session(static_cast<int32_t>(Self()));
    set_process_getter([](std::vector<uint32_t>& pids) { pids = {Self()}; });
  }
  ~TransferFixture() {
    set_process_getter(nullptr);
    internal::reset_oldest_instance_cache();
    clean_up();
  }

  std::vector<std::string> TempEntries() const {
    return tessaron_test::FolderNames(tempDir.path());
  }
  // The decoded "param" of each notice of `function` the web server got.
  std::vector<std::string> Notices(int function) const {
    std::vector<std::string> found;
    for (const std::string& request : http.requests()) {
      if (request.find("id=" + std::to_string(function) + "&") == std::string::npos) continue;
      std::string param;
      Wrenlib::Net::getVariableFromUrl(request.substr(request.find('?') + 1), "param", param);
      found.push_back(Wrenlib::Crypt::Base64::decode(param));
    }
    return found;
  }
  // A file of the D: drive as the system names it, written with `bytes`.
  std::string PutFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(dir.File(relative)).parent_path());
    WriteFileBytes(dir.File(relative), bytes);
    std::string path = "D:\\" + relative;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }
  // The file name of the copy the uploader was handed.
  std::string CopyName(std::size_t i) const {
    return std::filesystem::path(platform::ToNativePath(uploader.files.at(i))).filename().string();
  }
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(UploadTest, TransferFixture)

BOOST_AUTO_TEST_CASE(AStatisticsFileGoesAsACopyAndTheServiceIsTold) {
  const std::string path = PutFile("stats.json", "{\"dailyStatistics\": \"\"}");
  BOOST_TEST(upload_statistics(TypesDll::Convert::UTF8ToUTF16(path)));

  BOOST_TEST_REQUIRE(uploader.files.size() == 1u);
  const std::string name = CopyName(0);
  BOOST_TEST_REQUIRE(name.size() == 26u);  // the compact GUID and ".stx"
  BOOST_TEST(name.substr(22) == ".stx");
  BOOST_TEST(uploader.files[0] == platform::FromNativePath(tempDir.path()) + "\\" + name);
  BOOST_TEST(uploader.uploads == std::vector<std::string>{"ftp.test/statistics|user|pass|ftp|0|1"},
             boost::test_tools::per_element());
  BOOST_TEST(ReadFileBytes(uploader.Received(name)) == "{\"dailyStatistics\": \"\"}");
  BOOST_TEST(TempEntries().empty());
  BOOST_TEST(ReadFileBytes(dir.File("stats.json")) == "{\"dailyStatistics\": \"\"}");
  BOOST_TEST(Notices(34) == std::vector<std::string>{"id=" + name.substr(0, 22)},
             boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ACrashNoticeNamesTheInstallation) {
  const std::string path = PutFile("crash/crash_output.crh", "{}");
  std::string id;
  BOOST_TEST(upload_crash_file("np&1", path, id));

  const std::string name = CopyName(0);
  BOOST_TEST(name == id + ".crh");
  BOOST_TEST(uploader.uploads.at(0) == "ftp.test/crash|user|pass|ftp|0|1");
  BOOST_TEST(Notices(35) ==
                 std::vector<std::string>{"id=" + id + "&serial=SER-5&build=3&year=2026&npid=np&1"},
             boost::test_tools::per_element());
  BOOST_TEST(Notices(34).empty());
  BOOST_TEST(TempEntries().empty());
}

BOOST_AUTO_TEST_CASE(TheUploadersAnswerDecides) {
  const std::string path = PutFile("stats.json", "{}");
  const struct {
    platform::LONG answer;
    bool result;
    std::size_t notices;
  } rows[] = {{0, false, 0}, {1, true, 1}, {2, false, 2}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("uploader answers " << row.answer) {
      uploader.result = row.answer;
      BOOST_TEST(upload_statistics(TypesDll::Convert::UTF8ToUTF16(path)) == row.result);
      BOOST_TEST(Notices(34).size() == row.notices);
      BOOST_TEST(TempEntries().empty());
    }
  }
  BOOST_TEST(net.service.Requests().size() == 1u);  // the endpoint fetched once
}

BOOST_AUTO_TEST_CASE(WithoutTheDownloadCallbackNothingIsTouched) {
  TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "eng", nullptr, nullptr,
                                           nullptr, nullptr, "SER-5"));
  const std::string path = PutFile("crash.crh", "{}");
  BOOST_TEST(!upload_statistics(TypesDll::Convert::UTF8ToUTF16(path)));
  std::string id = "kept";
  BOOST_TEST(!upload_crash_file("np", path, id));
  BOOST_TEST(id == "kept");
  BOOST_TEST(upload_undetected_crashes("np", {path}) == std::vector<std::string>{""},
             boost::test_tools::per_element());
  BOOST_TEST(uploader.objects == 0);
  BOOST_TEST(net.service.Requests().empty());
  BOOST_TEST(TempEntries().empty());
}

BOOST_AUTO_TEST_CASE(ACopyThatFailsSendsNothing) {
  std::string id;
  BOOST_TEST(!upload_crash_file("np", "D:\\missing.crh", id));
  BOOST_TEST(id.size() == 22u);
  BOOST_TEST(uploader.objects == 0);
  BOOST_TEST(Notices(35).empty());
  BOOST_TEST(TempEntries().empty());
}

// The copy keeps the permission bits of its file, the read-only bit too:
// it is this call's own and goes all the same, and the file stays.
BOOST_AUTO_TEST_CASE(TheCopyOfAReadOnlyFileGoesToo) {
  const std::string path = PutFile("crash/crash_output.crh", "{}");
  BOOST_REQUIRE(::chmod(dir.File("crash/crash_output.crh").c_str(), 0444) == 0);
  std::string id;
  BOOST_TEST(upload_crash_file("np", path, id));
  BOOST_TEST(ReadFileBytes(uploader.Received(CopyName(0))) == "{}");
  BOOST_TEST(TempEntries().empty());
  BOOST_TEST(ReadFileBytes(dir.File("crash/crash_output.crh")) == "{}");
}

BOOST_AUTO_TEST_CASE(UndetectedCrashesSkipEmptyAndMissingPaths) {
  const std::string path = PutFile("crash/crash_output.crh", "{\"crash\": \"1\"}");
  const std::vector<std::string> ids =
      upload_undetected_crashes("np7", {"", "D:\\crash\\missing.crh", path});

  BOOST_TEST_REQUIRE(ids.size() == 1u);
  BOOST_TEST(CopyName(0) == ids[0] + ".crh");
  BOOST_TEST(uploader.files.size() == 1u);
  BOOST_TEST(ReadFileBytes(dir.File("crash/crash_output.crh")) == "{\"crash\": \"1\"}");
  BOOST_TEST(LoggedMessages() == std::vector<std::string>{"Uploaded undetected crash from " + path +
                                                          " with np7 id"},
             boost::test_tools::per_element());
  // Logged whatever the outcome.
  uploader.result = 0;
  BOOST_TEST(upload_undetected_crashes("np7", {path}).size() == 1u);
  BOOST_TEST(LoggedMessages().size() == 2u);
}

BOOST_AUTO_TEST_CASE(TheExportedCrashHandlingInitialisesTheStoreFirst) {
  clean_up();
  const int32_t ended = EndedProcess();
  const std::string root = "Software\\Velorin\\Tessaron.QZ2026_RV\\Telemetry";
  const auto put = [&](const std::string& key, const wchar_t* name, platform::DWORD type,
                       const std::string& bytes) {
    const std::wstring path = TypesDll::Convert::UTF8ToUTF16(root + key);
    platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER, path.c_str(), name, type,
                              reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<platform::DWORD>(bytes.size()));
  };
  const std::string session = SessionOf('C');
  put("\\dates\\2026.01.19\\" + session + "\\Session data", L"Q Started program",
      platform::REG_QWORD, Bytes(static_cast<uint64_t>(kUploadNow - 7200), 8));
  put("\\dates\\2026.01.19\\" + session + "\\Session data", L"Process ID", platform::REG_DWORD,
      Bytes(static_cast<uint32_t>(ended), 4));
  put("\\Running sessions", TypesDll::Convert::UTF8ToUTF16(session).c_str(), platform::REG_DWORD,
      Bytes(static_cast<uint32_t>(ended), 4));

  const std::vector<std::string> paths = handle_undetected_crashes();
  BOOST_TEST_REQUIRE(paths.size() == 1u);
  BOOST_TEST(std::filesystem::exists(platform::ToNativePath(paths[0])));
  BOOST_TEST(getCrashedInstance().crashed);
}

// ---- The schedule.

namespace {

// The daily files of the 10th to the 12th of January, with one entry each.
void PutDailyFiles(const TransferFixture& f) {
  for (const char* day : {"10", "11", "12"}) {
    f.PutStatistics(std::string("daily_statistics_202601") + day + ".json",
                    std::string("{\"dailyStatistics\":[{\"day\":\"") + day + "\"}]}");
  }
}

const char kMerged[] = "D:\\user\\Support\\DailyStatistics\\daily_statistics_output.json";

// Runs an upload that is due (the daily files put in place first) and
// checks that it sent nothing and deleted the statistics unsent, saying so
// last.
void RunDueAndCheckDeletedUnsent(const TransferFixture& f) {
  PutDailyFiles(f);
  UploadNow() = kJanuary1 + 16 * kDaySeconds;

  upload_if_its_time();

  BOOST_TEST(f.uploader.objects == 0);
  BOOST_TEST(!std::filesystem::exists(f.Statistics()));
  const std::vector<std::string> lines = f.LoggedMessages();
  BOOST_TEST_REQUIRE(!lines.empty());
  BOOST_TEST(lines.back() == "Statistics upload is not enabled: deleting statistics files");
}

}  // namespace

BOOST_AUTO_TEST_CASE(NothingHappensBeforeTheUploadIsDue) {
  PutDailyFiles(*this);
  UploadNow() = kJanuary1 + 16 * kDaySeconds - 1;  // six days and a bit after the 10th
  upload_if_its_time();
  BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
  BOOST_TEST(HasStatistics("daily_statistics_20260110.json"));
  BOOST_TEST(uploader.objects == 0);
  BOOST_TEST(LoggedMessages().empty());
}

BOOST_AUTO_TEST_CASE(ADueUploadSendsTheMergedFileAndEmptiesTheFolder) {
  PutDailyFiles(*this);
  PutStatistics("daily_statistics_20251201.json", "{\"dailyStatistics\":[{\"day\":\"old\"}]}");
  UploadNow() = kJanuary1 + 16 * kDaySeconds;  // seven days after the 10th
  // Another instance that started later does not stop this one.
  ChildProcess younger;
  set_process_getter(AliveAmong({static_cast<int32_t>(Self()), younger.pid()}));

  upload_if_its_time();

  BOOST_TEST(LoggedMessages() == (std::vector<std::string>{
                                     std::string("Merged daily statistics created ") + kMerged,
                                     std::string("Uploaded ") + kMerged + " as daily statistics"}),
             boost::test_tools::per_element());
  BOOST_TEST(!std::filesystem::exists(Statistics()));
  BOOST_TEST_REQUIRE(uploader.files.size() == 1u);
  const std::string sent = ReadFileBytes(uploader.Received(CopyName(0)));
  BOOST_TEST(sent.find("\"10\"") < sent.find("\"11\""));
  BOOST_TEST(sent.find("\"11\"") < sent.find("\"12\""));
  BOOST_TEST(sent.find("old") == std::string::npos);  // expired first
  BOOST_TEST(Notices(34).size() == 1u);
}

BOOST_AUTO_TEST_CASE(AFailedUploadKeepsTheDailyFiles) {
  PutDailyFiles(*this);
  UploadNow() = kJanuary1 + 16 * kDaySeconds;
  uploader.result = 2;

  upload_if_its_time();

  BOOST_TEST(LoggedMessages() ==
                 (std::vector<std::string>{
                     std::string("Merged daily statistics created ") + kMerged,
                     std::string("Failded to upload ") + kMerged + " as daily statistics"}),
             boost::test_tools::per_element());
  BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
  for (const char* day : {"10", "11", "12"}) {
    BOOST_TEST(HasStatistics(std::string("daily_statistics_202601") + day + ".json"));
  }
  BOOST_TEST(Notices(34).size() == 1u);  // any answer but 0 is told

  // The next call tries again with the same files.
  uploader.result = 1;
  upload_if_its_time();
  BOOST_TEST(uploader.files.size() == 2u);
  BOOST_TEST(!std::filesystem::exists(Statistics()));
}

// Running out of memory in the upload reaches the caller; the merged file
// goes with the call, as it does after a failed upload, and the daily files
// wait for the next run.
BOOST_AUTO_TEST_CASE(AnUploadThatRunsOutOfMemoryLeavesNoMergedFile) {
  PutDailyFiles(*this);
  UploadNow() = kJanuary1 + 16 * kDaySeconds;
  uploader.out_of_memory = true;

  BOOST_CHECK_THROW(upload_if_its_time(), std::bad_alloc);

  BOOST_TEST(uploader.files.size() == 1u);
  BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
  for (const char* day : {"10", "11", "12"}) {
    BOOST_TEST(HasStatistics(std::string("daily_statistics_202601") + day + ".json"));
  }
  BOOST_TEST(TempEntries().empty());
}

BOOST_AUTO_TEST_CASE(WithoutPermissionTheFilesAreDeletedUnsent) {
  struct Row {
    const char* what;
    void (*deny)();
  } const rows[] = {
      {"user switch off", [] { set_statistics_upload_user_enabled(false); }},
      {"service switch off", [] { set_statistics_interval(0); }},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      internal::reset_upload_settings();
      PutDailyFiles(*this);
      UploadNow() = kJanuary1 + 16 * kDaySeconds;
      row.deny();
      const std::size_t before = LoggedMessages().size();

      upload_if_its_time();

      const std::vector<std::string> lines = LoggedMessages();
      BOOST_TEST_REQUIRE(lines.size() == before + 2);
      BOOST_TEST(lines.back() == "Statistics upload is not enabled: deleting statistics files");
      BOOST_TEST(!std::filesystem::exists(Statistics()));
      BOOST_TEST(uploader.objects == 0);
    }
  }
}

// The user's switch set off while the store refuses writes (its lock file
// held by a stopped process) keeps the upload off for the process, while
// the store still holds the switch on for the next one. The next schedule
// run once the store takes writes again, even one of an instance that is
// not the oldest and so reads no setting, writes it: the next process reads
// it off and deletes the statistics unsent.
BOOST_AUTO_TEST_CASE(ASwitchOffTheStoreRefusedIsWrittenByTheNextRun) {
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(1, 4));
  {
    const RefusingStore refusing(registry);
    set_statistics_upload_user_enabled(false);
    BOOST_TEST(!get_statistics_upload_user_enabled());
  }
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
  set_process_getter([](std::vector<uint32_t>& pids) { pids = {Self(), 1u}; });

  upload_if_its_time();

  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(0, 4));

  // The next process, the oldest, with a due upload.
  internal::reset_upload_settings();
  internal::reset_oldest_instance_cache();
  platform::ResetRegistryStores();
  set_process_getter([](std::vector<uint32_t>& pids) { pids = {Self()}; });
  RunDueAndCheckDeletedUnsent(*this);
}

// The user's switch set on while the store refuses writes, and then off
// by another process: the later "off" stands. This process's next due run
// takes it up and deletes the statistics unsent rather than writing its
// "on" and uploading them, and so does the next process.
BOOST_AUTO_TEST_CASE(ASwitchOnTheStoreRefusedGivesWayToALaterOffOfAnotherProcess) {
  {
    const RefusingStore refusing(registry);
    set_statistics_upload_user_enabled(true);
  }
  const std::optional<std::string> other = RunWithDeadline([] {
    internal::reset_upload_settings();
    set_statistics_upload_user_enabled(false);
    return std::string("done");
  });
  BOOST_REQUIRE(other.value_or("") == "done");
  for (const char* run : {"this process", "the next process"}) {
    BOOST_TEST_CONTEXT(run) {
      RunDueAndCheckDeletedUnsent(*this);
      BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(0, 4));
      internal::reset_upload_settings();
      internal::reset_oldest_instance_cache();
    }
  }
}

// The user's switch set on while the store refuses writes, and refused
// still when a due run comes: that "on" was never checked against a later
// choice of another process, which may be "off" and cannot be read, so the
// run neither uploads nor deletes and the daily files wait, while the
// getter answers on. Once the store takes writes, the next due run writes
// the "on" and uploads.
BOOST_AUTO_TEST_CASE(ASwitchOnTheStoreStillRefusesUploadsNothing) {
  Put("Telemetry", L"SendEnabled", platform::REG_DWORD, Bytes(0, 4));
  // Everything else the run reads is kept before the store refuses.
  BOOST_TEST(!get_statistics_upload_enabled());
  BOOST_TEST(get_statistics_interval() == 10080);
  BOOST_TEST(is_oldest_running_instance());
  PutDailyFiles(*this);
  UploadNow() = kJanuary1 + 16 * kDaySeconds;
  {
    const RefusingStore refusing(registry);
    set_statistics_upload_user_enabled(true);
    BOOST_TEST(get_statistics_upload_enabled());

    upload_if_its_time();

    BOOST_TEST(uploader.objects == 0);
    for (const char* day : {"10", "11", "12"}) {
      BOOST_TEST(HasStatistics(std::string("daily_statistics_202601") + day + ".json"));
    }
    BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
    BOOST_TEST(
        LoggedMessages() ==
            std::vector<std::string>{std::string("Merged daily statistics created ") + kMerged},
        boost::test_tools::per_element());
  }
  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(0, 4));

  upload_if_its_time();

  BOOST_TEST(Get("Telemetry", L"SendEnabled").bytes == Bytes(1, 4));
  BOOST_TEST(uploader.files.size() == 1u);
  BOOST_TEST(!std::filesystem::exists(Statistics()));
}

BOOST_AUTO_TEST_CASE(AYoungerInstanceNeverTouchesTheFolder) {
  PutDailyFiles(*this);
  PutStatistics("daily_statistics_20251201.json", "{}");
  UploadNow() = kJanuary1 + 16 * kDaySeconds;
  set_process_getter([](std::vector<uint32_t>& pids) { pids = {Self(), 1u}; });

  upload_if_its_time();

  BOOST_TEST(HasStatistics("daily_statistics_20251201.json"));
  BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
  BOOST_TEST(uploader.objects == 0);
  BOOST_TEST(LoggedMessages().empty());
}

// An instance that finds an older one at the end of a due run clears the
// store's finished sessions and the folder; a run that is not due ends
// before that check and keeps both. The clock stands two hours past this
// process's start, so the answer is not cached.
BOOST_AUTO_TEST_CASE(AnInstanceNoLongerOldestClearsStoreAndFolderAfterADueRun) {
  const int64_t started = Wrenlib::System::getProcessStartTime(static_cast<int>(Self()));
  const struct {
    const char* what;
    int64_t age;  // of the daily file
    bool cleared;
  } rows[] = {{"due", 8 * kDaySeconds, true}, {"not due", 2 * kDaySeconds, false}};
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      UploadNow() = started + 7200;
      internal::reset_oldest_instance_cache();
      std::string day = format_date(UploadNow() - row.age);
      day.erase(std::remove(day.begin(), day.end(), '.'), day.end());
      const std::string daily = "daily_statistics_" + day + ".json";
      PutStatistics(daily, "{\"dailyStatistics\":[{\"day\":\"1\"}]}");
      // A failed upload keeps the daily files, so only the last step removes
      // the folder.
      uploader.result = 2;
      const int32_t ended = EndedProcess();
      const std::string root =
          "Software\\Velorin\\Tessaron.QZ2026_RV\\Telemetry\\dates\\2026.01.05\\";
      const std::wstring sessionKey =
          TypesDll::Convert::UTF8ToUTF16(root + SessionOf('F') + "\\Session data");
      const std::string pid = Bytes(static_cast<uint32_t>(ended), 4);
      platform::RegSetKeyValueW(platform::HKEY_CURRENT_USER, sessionKey.c_str(), L"Process ID",
                                platform::REG_DWORD, reinterpret_cast<const uint8_t*>(pid.data()),
                                4);
      int calls = 0;
      set_process_getter([&calls](std::vector<uint32_t>& pids) {
        pids = {Self()};
        if (++calls > 1) pids.push_back(1u);
      });

      upload_if_its_time();

      BOOST_TEST(HasStatistics(daily) == !row.cleared);
      BOOST_TEST((ReadRaw(platform::HKEY_CURRENT_USER, sessionKey, L"Process ID").status ==
                  platform::ERROR_FILE_NOT_FOUND) == row.cleared);
      set_process_getter(nullptr);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
