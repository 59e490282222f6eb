// The statistics folder before an upload: which daily files expire, when
// the upload is due, and the merge, which keeps the bytes of the daily
// files, takes them in name order and leaves out what cannot be read.
#include "Wrenlib/Telemetry/internal/StatisticsFiles.h"

#include <algorithm>
#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "UploadFixture.h"
#include "Wrenlib/Telemetry/internal/DailyStatisticsMerge.h"

using namespace Telemetrics;
using namespace tessaron_test;

namespace {

// 2026-01-01 00:00 UTC.
constexpr int64_t kJanuary1 = 1767225600;

std::string Golden() {
  return ReadFileBytes(std::string(TESSARON_SOURCE_DIR) +
                       "/tests/Wrenlib/Telemetry/golden/daily_statistics_20260105.json");
}

// A daily file holding one entry with the given member bytes.
std::string Daily(const std::string& member) {
  return "{\r\n    \"dailyStatistics\": [\r\n        {\r\n            " + member +
         "\r\n        }\r\n    ]\r\n}\r\n";
}

}  // namespace

// daily_file_time takes the part of the name after the prefix, with or without ".json"; with the
// zone set to UTC, "20260101" gives midnight UTC, kJanuary1, and a part without a date gives -1.
BOOST_AUTO_TEST_CASE(DatesAreReadFromTheNameWithDotsPutIn) {
  ScopedTimeZone zone("UTC");
  struct Row {
    const char* rest;
    int64_t time;
  } const rows[] = {
      {"20260101.json", kJanuary1},
      {"20260101", kJanuary1},
      {"output.json", -1},
      {"abc", -1},
      {"", -1},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.rest) { BOOST_TEST(daily_file_time(row.rest) == row.time); }
  }
}

// Names with the prefix but no date, and names without the prefix, test the two ends of the expiry
// rule.
BOOST_FIXTURE_TEST_CASE(FilesExpireAfterFourteenDaysAndUndatedOnesAtOnce, UploadFixture) {
  for (const char* name :
       {"daily_statistics_20260101.json", "daily_statistics_20260102.json",
        "daily_statistics_output.json", "daily_statistics_x", "other.json", "daily.json"}) {
    PutStatistics(name, "{}");
  }
  // The 20260101 file is one second short of fourteen days old, so it stays, while the undated
  // prefixed files go at once.
  UploadNow() = kJanuary1 + 14 * kDaySeconds - 1;  // 2026.01.14 23:59:59
  delete_expired_daily_statistics();
  BOOST_TEST(HasStatistics("daily_statistics_20260101.json"));
  BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
  BOOST_TEST(!HasStatistics("daily_statistics_x"));

  // At exactly fourteen days the file goes, so the age limit counts as reached; files without the
  // prefix are never touched.
  UploadNow() = kJanuary1 + 14 * kDaySeconds;  // 2026.01.15 at midnight
  delete_expired_daily_statistics();
  BOOST_TEST(!HasStatistics("daily_statistics_20260101.json"));
  BOOST_TEST(HasStatistics("daily_statistics_20260102.json"));
  BOOST_TEST(HasStatistics("other.json"));
  BOOST_TEST(HasStatistics("daily.json"));
}

BOOST_FIXTURE_TEST_CASE(UploadIsDueOnceTheEarliestFileIsOneIntervalOld, UploadFixture) {
  // With no folder, the call creates the statistics folder and reports not due.
  BOOST_TEST(!is_statistics_upload_due());  // no folder yet: made, empty
  BOOST_TEST(boost::filesystem::is_directory(Statistics()));
  // A name without the daily prefix does not count toward the upload.
  PutStatistics("other.json", "{}");
  BOOST_TEST(!is_statistics_upload_due());

  PutStatistics("daily_statistics_20260114.json", "{}");
  PutStatistics("daily_statistics_20260119.json", "{}");
  // The earliest dated file, 20260114, decides the due time; the later 20260119 file does not.
  UploadNow() = kUploadNow;  // 2026.01.20: six days after the 14th
  BOOST_TEST(!is_statistics_upload_due());
  UploadNow() = kJanuary1 + 20 * kDaySeconds;  // 2026.01.21 at midnight: seven days
  BOOST_TEST(is_statistics_upload_due());
  // One second short of seven days is not due, so exactly one interval is enough.
  UploadNow() -= 1;
  BOOST_TEST(!is_statistics_upload_due());

  // A prefixed name without a date counts as the earliest.
  PutStatistics("daily_statistics_output.json", "{}");
  // At the same time that was just not due, the undated name makes the upload due.
  BOOST_TEST(is_statistics_upload_due());
}

BOOST_FIXTURE_TEST_CASE(DueTestUsesTheIntervalSetting, UploadFixture) {
  // With this setting the boundary falls exactly 3600 seconds after kUploadNow: 3599 is not due
  // and 3600 is.
  Put("Debug", L"StatisticsInterval", platform::REG_DWORD, Bytes(60, 4));
  PutStatistics("daily_statistics_20260120.json", "{}");
  UploadNow() = kUploadNow + 3599;
  BOOST_TEST(!is_statistics_upload_due());
  UploadNow() = kUploadNow + 3600;
  BOOST_TEST(is_statistics_upload_due());
}

BOOST_FIXTURE_TEST_CASE(MergeOfOneFileGivesItsBytesBack, UploadFixture) {
  PutStatistics("daily_statistics_20260105.json", Golden());
  // The call returns the output path as a wide native path, and one input comes back byte for
  // byte.
  const std::wstring path = merge_daily_statistics();
  BOOST_TEST(TypesDll::Convert::UTF16ToUTF8(path) ==
             "D:\\user\\Support\\DailyStatistics\\daily_statistics_output.json");
  BOOST_TEST(ReadFileBytes(Statistics("daily_statistics_output.json")) == Golden());
}

BOOST_FIXTURE_TEST_CASE(MergeJoinsFilesInNameOrderAndKeepsTheirBytes, UploadFixture) {
  // Written in the reverse order of their names.
  PutStatistics("daily_statistics_20260107.json", Daily("\"name\": \"third \\u4E2D\""));
  PutStatistics("daily_statistics_20260106.json",
                "{\"dailyStatistics\":[{\"name\":\"caf\xE9\"},{\"name\":\"second\"}]}");
  PutStatistics("daily_statistics_20260105.json", Daily("\"name\": \"first\\/\\\"\""));
  // A name without the prefix is not merged.
  PutStatistics("other.json", Daily("\"name\": \"not a daily file\""));

  merge_daily_statistics();

  const std::string expected =
      "{\r\n    \"dailyStatistics\": [\r\n"
      "        {\r\n            \"name\": \"first\\/\\\"\"\r\n        },\r\n"
      "        {\r\n            \"name\": \"caf\xE9\"\r\n        },\r\n"
      "        {\r\n            \"name\": \"second\"\r\n        },\r\n"
      "        {\r\n            \"name\": \"third \\u4E2D\"\r\n        }\r\n"
      "    ]\r\n}\r\n";
  BOOST_TEST(ReadFileBytes(Statistics("daily_statistics_output.json")) == expected);
}

BOOST_FIXTURE_TEST_CASE(MergeLeavesOutWhatCannotBeRead, UploadFixture) {
  // The object and the array count two levels.
  const auto nested = [](int levels) {
    // For example, nested(5) gives {"dailyStatistics":[[[[]]]]}: the object, the outer array and
    // three more arrays.
    return "{\"dailyStatistics\":[" + std::string(levels - 2, '[') + std::string(levels - 2, ']') +
           "]}";
  };
  struct Row {
    const char* what;
    std::string bytes;
  } const rows[] = {
      {"cut", Daily("\"name\": \"kept\"").substr(0, 30)},
      {"not JSON", "daily"},
      {"empty", ""},
      {"nested one level too deep", nested(kMaxDailyFileDepth + 1)},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      // The output is removed on each round so that the check reads only this round's merge.
      boost::filesystem::remove(Statistics("daily_statistics_output.json"));
      PutStatistics("daily_statistics_20260105.json", row.bytes);
      // A readable file beside the bad one shows that the bad file is skipped rather than ending
      // the merge.
      PutStatistics("daily_statistics_20260106.json", Daily("\"name\": \"kept\""));
      merge_daily_statistics();
      BOOST_TEST(ReadFileBytes(Statistics("daily_statistics_output.json")) ==
                 Daily("\"name\": \"kept\""));
    }
  }
  // Nested up to the limit is merged.
  boost::filesystem::remove(Statistics("daily_statistics_output.json"));
  // The readable file is removed so that the output holds only the file nested up to the limit.
  boost::filesystem::remove(Statistics("daily_statistics_20260106.json"));
  PutStatistics("daily_statistics_20260105.json", nested(kMaxDailyFileDepth));
  merge_daily_statistics();
  const std::string merged = ReadFileBytes(Statistics("daily_statistics_output.json"));
  BOOST_TEST(std::count(merged.begin(), merged.end(), '[') == kMaxDailyFileDepth - 2);
}

BOOST_FIXTURE_TEST_CASE(AFileWithoutTheArrayStopsTheMerge, UploadFixture) {
  PutStatistics("daily_statistics_20260105.json", "{\"other\": []}");
  // A file that parses but has no dailyStatistics key is not skipped: the merge throws
  // ptree_bad_path and writes no output file.
  BOOST_CHECK_THROW(merge_daily_statistics(), boost::property_tree::ptree_bad_path);
  BOOST_TEST(!HasStatistics("daily_statistics_output.json"));
}

BOOST_FIXTURE_TEST_CASE(NoFilesGiveAnEmptyArray, UploadFixture) {
  // With no daily files at all, the output holds the key with an empty string value.
  merge_daily_statistics();
  BOOST_TEST(ReadFileBytes(Statistics("daily_statistics_output.json")) ==
             "{\r\n    \"dailyStatistics\": \"\"\r\n}\r\n");
}
