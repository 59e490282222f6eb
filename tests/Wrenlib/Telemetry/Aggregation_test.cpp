// The aggregation of a day's records: counts and durations per name and
// source, the file operations' groups by extension and direction with
// their averages, and the path rule of the extension.
#include "Wrenlib/Telemetry/Aggregation.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Wrenlib/Telemetry/internal/Aggregation.h"

using namespace Telemetrics;

namespace {

// Every command record has id 1 and the trailing field s, so only the name, the source and the two
// times vary.
CommandDataRecord Command(const std::string& name, CommandSource source, int64_t start,
                          int64_t end) {
  return CommandDataRecord(1, name, source, start, end, "s");
}

FileOperationDataRecord FileOperation(const std::wstring& name, bool load, int32_t size,
                                      int32_t materials = -1, int64_t start = 10,
                                      int64_t end = 20) {
  // Only materials is set; the other complexity fields keep FileComplexity's defaults.
  FileComplexity complexity;
  complexity.materials = materials;
  return FileOperationDataRecord(1, name, size, load, start, end, complexity, "s");
}

}  // namespace

BOOST_AUTO_TEST_CASE(CommandsCountUsesAndTimedDurationsPerNameAndSource) {
  const std::vector<CommandDataRecord> records = {
      Command("Wall", TOOLBAR, 100, 130),  // 30 s
      Command("Door", HOTKEY, 100, -1),    // no end: a use, no duration
      Command("Wall", HOTKEY, 200, 200),   // 0 s, timed
      Command("Wall", TOOLBAR, 300, 299),  // -1 s: not timed
      // No start: a use, no duration (not the end's seconds since 1970).
      Command("Wall", TOOLBAR, -1, 1767571200),
      Command("Abc", OTHER, 10, 20),
  };
  const std::vector<ProcessedCommandDataRecord> result = process_command_data(records);
  BOOST_TEST_REQUIRE(result.size() == 3u);
  // Byte order of the name: upper case before lower case.
  BOOST_TEST(result[0].name == "Abc");
  BOOST_TEST(result[1].name == "Door");
  BOOST_TEST(result[1].usageCount == 1);
  BOOST_TEST(result[1].timedCount == 0);
  BOOST_TEST(result[1].duration == 0);
  const ProcessedCommandDataRecord& wall = result[2];
  // Wall's timed runs are 130-100=30 and 200-200=0: two timed runs and 30 s. An end of 299 before
  // a start of 300 and a missing start count as uses only.
  BOOST_TEST(wall.usageCount == 4);
  BOOST_TEST(wall.timedCount == 2);
  BOOST_TEST(wall.duration == 30);
  BOOST_TEST_REQUIRE(wall.sources.size() == 2u);
  BOOST_TEST(wall.sources.begin()->first == TOOLBAR);
  // TOOLBAR holds the 30 s run, the reversed run and the run without a start: three uses and 30 s.
  BOOST_TEST(wall.sources.at(TOOLBAR).usageCount == 3);
  BOOST_TEST(wall.sources.at(TOOLBAR).duration == 30);
  BOOST_TEST(wall.sources.at(HOTKEY).usageCount == 1);
  BOOST_TEST(wall.sources.at(HOTKEY).duration == 0);
}

BOOST_AUTO_TEST_CASE(DialogsAggregateByNameWithTheirSources) {
  const std::vector<DialogDataRecord> records = {
      DialogDataRecord(1, "Open", MISC, 10, 15, "s", 1),
      DialogDataRecord(2, "Open", COMMAND, 20, 30, "s", 2),
      DialogDataRecord(3, "Open", static_cast<DialogSource>(7), 40, -1, "s", 2),
      // The end of a dialog never opened: no start, so no duration.
      DialogDataRecord(0, "Open", MISC, -1, 1767571200, "s", 2),
  };
  const std::vector<ProcessedDialogDataRecord> result = process_dialog_data(records);
  BOOST_TEST_REQUIRE(result.size() == 1u);
  BOOST_TEST(result[0].usageCount == 4);
  BOOST_TEST(result[0].timedCount == 2);
  // The timed dialogs are 15-10=5 and 30-20=10, giving 15 s. The dialog without an end and the one
  // without a start count as uses only.
  BOOST_TEST(result[0].duration == 15);
  std::vector<int> sources;
  for (const auto& source : result[0].sources) sources.push_back(source.first);
  // Sources come out in ascending order, including 7, which has no named value.
  BOOST_TEST(sources == (std::vector<int>{0, 2, 7}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(DurationsOfExtremeStoredTimesWrapInsteadOfOverflowing) {
  const std::vector<CommandDataRecord> records = {Command("x", TOOLBAR, INT64_MIN, INT64_MAX),
                                                  Command("x", TOOLBAR, 0, INT64_MAX)};
  const std::vector<ProcessedCommandDataRecord> result = process_command_data(records);
  BOOST_TEST_REQUIRE(result.size() == 1u);
  // The first difference wraps to -1, so that record is not timed.
  BOOST_TEST(result[0].timedCount == 1);
  // Only the second record is timed, with INT64_MAX - 0.
  BOOST_TEST(result[0].duration == INT64_MAX);
}

BOOST_AUTO_TEST_CASE(FileOperationsGroupByExtensionWithCaseThenSavesBeforeLoads) {
  const std::vector<FileOperationDataRecord> records = {
      FileOperation(L"a.TML", true, 1),  FileOperation(L"a.TML", true, 1),
      FileOperation(L"b.tml", true, 1),  FileOperation(L"c.tml", false, 1),
      FileOperation(L"noext", false, 1),
  };
  const std::vector<ProcessedFileOperationDataRecord> result = process_file_operation_data(records);
  // Extensions compare with case, so .TML and .tml form separate groups. The empty extension sorts
  // first, then .TML before .tml by byte value, and within .tml the save (load false) comes before
  // the load.
  BOOST_TEST_REQUIRE(result.size() == 4u);
  BOOST_TEST(result[0].extension == "");
  BOOST_TEST(result[1].extension == ".TML");
  BOOST_TEST(result[1].load);
  BOOST_TEST(result[1].usageCount == 2);
  BOOST_TEST(result[2].extension == ".tml");
  BOOST_TEST(!result[2].load);
  BOOST_TEST(result[3].extension == ".tml");
  BOOST_TEST(result[3].load);
}

BOOST_AUTO_TEST_CASE(FileOperationAveragesCountSizesFromZeroAndEveryComplexity) {
  const std::vector<FileOperationDataRecord> records = {
      FileOperation(L"p.tml", false, 10, 2, 100, 160),
      FileOperation(L"p.tml", false, -1, 4, 100, -1),
      FileOperation(L"p.tml", false, 20, -1, 100, 100),
      FileOperation(L"p.tml", false, 0, -1, 100, 99),
      FileOperation(L"p.tml", false, -1, -1, -1, 1767571200),  // no start: not timed
  };
  const std::vector<ProcessedFileOperationDataRecord> result = process_file_operation_data(records);
  BOOST_TEST_REQUIRE(result.size() == 1u);
  const ProcessedFileOperationDataRecord& group = result[0];
  BOOST_TEST(group.usageCount == 5);
  BOOST_TEST(group.timedCount == 2);
  // The timed runs are 160-100=60 and 100-100=0. An end of -1 and an end of 99 before a start of
  // 100 are not timed.
  BOOST_TEST(group.duration == 60);
  // Sizes 10, 20 and 0; the -1s are left out.
  BOOST_TEST(group.sizeCount == 3);
  // (10 + 20 + 0) / 3 = 10.
  BOOST_TEST(group.avgFileSize == 10.0);
  // 2, 4, -1, -1 and -1: a -1 is averaged like any other count.
  BOOST_TEST(group.complexityCount == 5);
  // (2 + 4 - 1 - 1 - 1) / 5 = 0.6.
  BOOST_TEST(group.avgComplexity.materials == 0.6);
  BOOST_TEST(group.avgComplexity.edges == -1.0);
}

BOOST_AUTO_TEST_CASE(SizeAndComplexityAveragesOfTheEdgeCases) {
  const std::vector<FileOperationDataRecord> records = {FileOperation(L"a.x", true, 10, 2),
                                                        FileOperation(L"a.x", true, -1, 4),
                                                        FileOperation(L"a.x", true, 20, 3)};
  const ProcessedFileOperationDataRecord group = process_file_operation_data(records).at(0);
  // Sizes 10 and 20 average 15, skipping the -1. Materials 2, 4 and 3 average 3 over all three
  // records, including the one without a size.
  BOOST_TEST(group.avgFileSize == 15.0);
  BOOST_TEST(group.sizeCount == 2);
  BOOST_TEST(group.avgComplexity.materials == 3.0);
}

BOOST_AUTO_TEST_CASE(ExtensionFollowsThePathRule) {
  struct Row {
    const wchar_t* name;
    const wchar_t* extension;
  };
  // The extension starts at the last dot after the last backslash, slash or colon. A name made
  // only of dots has none, a leading dot counts, and a trailing dot alone is the extension.
  const Row rows[] = {
      {L"plan.tml", L".tml"},
      {L"plan.backup.TML", L".TML"},
      {L"plan", L""},
      {L".", L""},
      {L"..", L""},
      {L".profile", L".profile"},
      {L"plan.", L"."},
      {L"dir.x\\plan", L""},
      {L"dir\\plan.tml", L".tml"},
      {L"dir/plan.a", L".a"},
      {L"C:plan.tml", L".tml"},
      {L"a.b:c", L""},
      {L"plan.tml\\", L""},
      {L"", L""},
      {L"pl\u00e9n.\u00e9t\u00e9", L".\u00e9t\u00e9"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("name " << TypesDll::Convert::UTF16ToUTF8(row.name)) {
      BOOST_TEST((file_name_extension(row.name) == row.extension));
    }
  }
}

BOOST_AUTO_TEST_CASE(ExtensionsAreNarrowedToTheAnsiCodePage) {
  const std::vector<FileOperationDataRecord> records = {FileOperation(L"a.\u00e9", true, 1)};
  const std::vector<ProcessedFileOperationDataRecord> result = process_file_operation_data(records);
  BOOST_TEST_REQUIRE(result.size() == 1u);
  // é narrows to the single byte 0xE9.
  BOOST_TEST(result[0].extension == std::string(".\xE9"));
}
