// The command recorder in the keyword stream: the keyword table, the record
// of each command class (by the object's real class), the history record
// with its type and command pairs, and the history file.
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Types/Elements/CommandHistory.h"
#include "Wrenlib/Stream/RecorderKeywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "support/DoubleBits.h"
#include "support/KeywordChecks.h"
#include "support/ScratchTree.h"

namespace {

using TypesDll::Recorder::CommandHistory;
using Wrenlib::TML::Stream;
using Command = CommandHistory::Command;
using Selection = CommandHistory::Selection;
using CheckItem = CommandHistory::CheckItem;

// A record owned as the library owns its records: through a pointer made
// for its exact class. The record classes have virtual functions but no
// virtual destructor, so the deleter names the exact class's destructor.
template <class Record, class... Args>
std::shared_ptr<Record> MakeRecord(Args&&... args) {
  // The qualified call Record::~Record runs exactly that class's destructor with no virtual
  // lookup, and the storage is then released separately with the global operator delete. The
  // deleter is fixed here, so it stays with the pointer after the pointer is converted to a
  // base-class shared pointer.
  return std::shared_ptr<Record>(new Record(std::forward<Args>(args)...), [](Record* record) {
    record->Record::~Record();
    ::operator delete(record);
  });
}

// The keys of a stream's records in order, as the recorder table names them.
std::vector<std::string> Keys(const Stream& written) {
  // The text is parsed again into a fresh stream so reading starts at its first record. Each Find
  // call moves past one record, and the index it returns is turned back into its key through the
  // recorder table, so the vector lists every recognised key in stream order.
  const Stream stream(written.GetText());
  std::vector<std::string> keys;
  for (;;) {
    const auto found = stream.Find(Wrenlib::TML::CommandHistoryKeywords(), true);
    if (found.index == -1 && stream.AtEnd()) return keys;
    keys.push_back(RecorderKeywords::Key(static_cast<RecorderKeywords::Index>(found.index)));
  }
}

// The value of the n-th record with `key`, "<none>" when there is none.
std::string Value(const Stream& written, const std::string& key, int n = 0) {
  // Only records with the wanted key count n down, and the post-decrement compares before it
  // lowers. With n = 1, the first match makes n zero and reading goes on; the second match returns
  // its value.
  const Stream stream(written.GetText());
  for (;;) {
    const auto found = stream.Find(Wrenlib::TML::CommandHistoryKeywords(), true);
    if (found.index == -1 && stream.AtEnd()) return "<none>";
    if (RecorderKeywords::Key(static_cast<RecorderKeywords::Index>(found.index)) == key &&
        n-- == 0) {
      return found.ReadString();
    }
  }
}

// Sets every base member to a value a careless writer or reader would lose: an empty argument,
// braces inside a text, negative zero, a tiny double, the largest double, a NaN with a payload, a
// third with no exact decimal form and a time that needs more than 32 bits.
void Fill(Command& c) {
  c.m_arguments = {"line", "", "two {x}"};
  c.m_break = true;
  c.m_active = false;
  c.m_location.metFileID = -7;
  c.m_location.buildingID = "B";
  c.m_location.floorID = "F2";
  c.m_location.Crt[0] = -0.0;
  c.m_location.Crt[1] = 1e-300;
  c.m_location.Crt[2] = 0.1;
  c.m_location.Crt[3] = std::numeric_limits<double>::max();
  c.m_location.Cursor[0] = -2.5;
  c.m_location.Cursor[1] = tessaron_test::FromBits(0x7FF8000000000123ull);  // a NaN payload
  c.m_location.Cursor[2] = 3;
  c.m_location.ShiftDown = true;
  c.m_location.FixDirection = 1.0 / 3;
  c.m_time = (std::int64_t{1} << 40) + 1;
}

// Doubles are compared by their bit patterns. With ==, the NaN cursor value would be unequal to
// itself and -0.0 would equal 0.0, so neither check would show whether the record keeps every bit.
void CheckSameBase(const Command& a, const Command& b) {
  BOOST_TEST(a.m_type == b.m_type);
  BOOST_TEST(a.m_break == b.m_break);
  BOOST_TEST(a.m_active == b.m_active);
  BOOST_TEST(a.m_location.metFileID == b.m_location.metFileID);
  BOOST_TEST(a.m_location.buildingID == b.m_location.buildingID);
  BOOST_TEST(a.m_location.floorID == b.m_location.floorID);
  for (int i = 0; i < 4; ++i) {
    BOOST_TEST(tessaron_test::Bits(a.m_location.Crt[i]) ==
               tessaron_test::Bits(b.m_location.Crt[i]));
  }
  for (int i = 0; i < 3; ++i) {
    BOOST_TEST(tessaron_test::Bits(a.m_location.Cursor[i]) ==
               tessaron_test::Bits(b.m_location.Cursor[i]));
  }
  BOOST_TEST(a.m_location.ShiftDown == b.m_location.ShiftDown);
  BOOST_TEST(tessaron_test::Bits(a.m_location.FixDirection) ==
             tessaron_test::Bits(b.m_location.FixDirection));
  BOOST_TEST(a.m_time == b.m_time);
}

// The keys of a filled plain command in write order. There are two "c" records because Fill gives
// three arguments and the empty one is not written.
const std::vector<std::string> kBaseKeys = {"t",  "c",  "c",  "br", "a",  "w",  "b",  "f",  "BX",
                                            "BY", "TX", "TY", "CX", "CY", "CZ", "SH", "FD", "ti"};

}  // namespace

BOOST_AUTO_TEST_SUITE(CommandHistoryStreamTest)

BOOST_AUTO_TEST_CASE(KeywordTable) {
  // The recorder keyword enum must number its 23 keys without gaps, and each index must map to the
  // same key in both directions. The keys array below is in index order.
  tessaron_test::CheckDense(tessaron_test::ExposedKeywords<RecorderKeywords>(), 23);
  const char* const keys[] = {"c",  "br",   "a",  "t",  "s",  "w",  "b",  "f",
                              "ti", "cdat", "id", "BX", "BY", "TX", "TY", "CX",
                              "CY", "CZ",   "SH", "FD", "T",  "P",  "C"};
  const auto& table = Wrenlib::TML::CommandHistoryKeywords();
  for (int i = 0; i < 23; ++i) {
    BOOST_TEST_CONTEXT("key " << keys[i]) {
      BOOST_TEST(table.GetIndex(std::string(keys[i])) == i);
      BOOST_TEST(std::string(RecorderKeywords::Key(static_cast<RecorderKeywords::Index>(i))) ==
                 keys[i]);
    }
  }
  // Lookups are exact and case-sensitive: "S" is not "s", and "cd" does not match the longer
  // "cdat".
  BOOST_TEST(table.GetIndex(std::string("S")) == -1);
  BOOST_TEST(table.GetIndex(std::string("cd")) == -1);
  // Each call returns the same table object, not a new one.
  BOOST_TEST(&table == &Wrenlib::TML::CommandHistoryKeywords());
}

BOOST_AUTO_TEST_CASE(CommandRecordInOrder) {
  Command c;
  Fill(c);
  const Stream out = c.toStream();
  BOOST_TEST(Keys(out) == kBaseKeys);
  // rfind with position 0 is a starts-with test. Type 0 comes first, and the empty argument has no
  // record. "two {x}" is stored as is because the length prefix, not escaping, bounds the value.
  // BX holds -0.0 as its 64-bit pattern in decimal: only the sign bit is set, giving 2^63 =
  // 9223372036854775808.
  BOOST_TEST(out.GetText().rfind("{t:1}0{c:4}line{c:7}two {x}{br:1}1{a:1}0{w:2}-7{b:1}B{f:2}F2"
                                 "{BX:19}9223372036854775808{BY:",
                                 0) == 0u);
  // 2^40 + 1 = 1099511627777, written whole and not cut to 32 bits.
  BOOST_TEST(Value(out, "ti") == "1099511627777");
  BOOST_TEST(Value(out, "SH") == "1");

  // Empty texts are left out; numbers and flags always stand.
  const std::vector<std::string> bare = {"t",  "br", "a",  "w",  "BX", "BY", "TX",
                                         "TY", "CX", "CY", "CZ", "SH", "FD", "ti"};
  // A default command drops "c", "b" and "f" because its arguments, building and floor are empty,
  // which leaves 14 keys.
  BOOST_TEST(Keys(Command().toStream()) == bare);
}

BOOST_AUTO_TEST_CASE(SubclassRecords) {
  Selection selection;
  selection.m_ids = {7, 3, 5, -1};
  // A selection first writes the 14 keys of a bare command, then one "s" record per id.
  std::vector<std::string> keys = Keys(selection.toStream());
  BOOST_TEST(std::vector<std::string>(keys.begin() + 14, keys.end()) ==
             (std::vector<std::string>{"s", "s", "s", "s"}));
  // The type record comes from the class: 1 for a selection, and 2 for a check item below.
  BOOST_TEST(Value(selection.toStream(), "t") == "1");
  // The ids are kept in a set, so they come out ascending as -1, 3, 5, 7, not in the order given.
  // The first "s" is therefore -1 and the fourth is 7.
  BOOST_TEST(Value(selection.toStream(), "s", 0) == "-1");
  BOOST_TEST(Value(selection.toStream(), "s", 1) == "3");
  BOOST_TEST(Value(selection.toStream(), "s", 3) == "7");

  CheckItem item;
  item.m_elementID = 42;
  keys = Keys(item.toStream());
  BOOST_TEST(keys.back() == "id");  // no saved data, no "cdat"
  item.m_data = "{p:1}x";
  const Stream out = item.toStream();
  keys = Keys(out);
  // With data set, "cdat" follows "id" and carries the nested record text whole.
  BOOST_TEST(std::vector<std::string>(keys.end() - 2, keys.end()) ==
             (std::vector<std::string>{"id", "cdat"}));
  BOOST_TEST(Value(out, "t") == "2");
  BOOST_TEST(Value(out, "id") == "42");
  BOOST_TEST(Value(out, "cdat") == "{p:1}x");
}

BOOST_AUTO_TEST_CASE(RecordsReadBackBitForBit) {
  Command command;
  Fill(command);
  Command readCommand;
  // fromStream returns true for a well-formed record, and every base field then matches bit for
  // bit.
  BOOST_TEST(readCommand.fromStream(command.toStream()));
  CheckSameBase(readCommand, command);
  // The empty argument line was not written.
  BOOST_TEST(readCommand.m_arguments == (std::vector<std::string>{"line", "two {x}"}));

  Selection selection;
  Fill(selection);
  selection.m_ids = {7, 3, 5};
  Selection readSelection;
  readSelection.fromStream(selection.toStream());
  CheckSameBase(readSelection, selection);
  BOOST_TEST(readSelection.m_ids == selection.m_ids);

  CheckItem item;
  Fill(item);
  item.m_elementID = -9;
  item.m_data = "data";
  CheckItem readItem;
  readItem.fromStream(item.toStream());
  CheckSameBase(readItem, item);
  BOOST_TEST(readItem.m_elementID == -9);
  BOOST_TEST(readItem.m_data == "data");
}

BOOST_AUTO_TEST_CASE(TimeKeepsAll64Bits) {
  // Values above 32 bits, a negative value, the maximum and -1; a reader that parsed into a
  // narrower integer would fail on these.
  const std::int64_t times[] = {std::int64_t{1} << 32, -(std::int64_t{1} << 33),
                                std::numeric_limits<std::int64_t>::max(), -1};
  for (const std::int64_t time : times) {
    BOOST_TEST_CONTEXT("time " << time) {
      Command written;
      written.m_time = time;
      Command read;
      read.fromStream(written.toStream());
      BOOST_TEST(read.m_time == time);
    }
  }
}

// Reading first resets what the class's clear covers, then sets what the stream holds. Members
// that clear does not touch keep whatever they held before the call.
BOOST_AUTO_TEST_CASE(ReaderClearsOnlyWhatClearClears) {
  Selection read;
  Fill(read);
  read.m_active = true;
  read.m_ids = {1, 2};
  // The stream sets one argument, the break flag through the text "true" and a single id. Active
  // is absent.
  read.fromStream(Stream("{c:1}x{br:4}true{s:1}9"));
  BOOST_TEST(read.m_arguments == std::vector<std::string>{"x"});
  BOOST_TEST(read.m_break);
  BOOST_TEST(!read.m_active);  // cleared, not in the stream
  // The ids are replaced, not merged with the earlier 1 and 2.
  BOOST_TEST(read.m_ids == std::set<std::int32_t>{9});
  // Type, location and time are not reset.
  BOOST_TEST(read.m_type == Command::eSelection);
  BOOST_TEST(read.m_location.metFileID == -7);
  BOOST_TEST(read.m_location.floorID == "F2");
  BOOST_TEST(read.m_time == (std::int64_t{1} << 40) + 1);

  CheckItem item;
  item.m_elementID = 5;
  item.m_data = "old";
  item.m_location.metFileID = 3;
  // Upper-case "TRUE" does not set ShiftDown. The "w" key is present with the non-numeric "x1", so
  // 0 is stored over the earlier 3. The absent data is emptied, while the absent element id stays
  // 5.
  item.fromStream(Stream("{SH:4}TRUE{w:2}x1"));
  BOOST_TEST(item.m_data.empty());
  BOOST_TEST(item.m_elementID == 5);
  BOOST_TEST(!item.m_location.ShiftDown);
  BOOST_TEST(item.m_location.metFileID == 0);
}

BOOST_AUTO_TEST_CASE(RecordsOfAnotherClassAreIgnored) {
  // This record claims type 2 and holds keys of every class. Each reader takes only the keys its
  // own class knows and keeps its own type.
  const std::string foreign = "{t:1}2{s:1}4{id:1}8{cdat:1}d{c:1}k";
  Command command;
  command.fromStream(Stream(foreign));
  BOOST_TEST(command.m_type == Command::eCommand);
  // A plain command skips "s", "id" and "cdat" and reads only the argument.
  BOOST_TEST(command.m_arguments == std::vector<std::string>{"k"});

  Selection selection;
  selection.fromStream(Stream(foreign));
  BOOST_TEST(selection.m_type == Command::eSelection);
  BOOST_TEST(selection.m_ids == std::set<std::int32_t>{4});

  CheckItem item;
  // With "t" 0, the check item still reads its id and data and ignores the selection's "s".
  item.fromStream(Stream("{t:1}0{s:1}4{id:1}8{cdat:1}d"));
  BOOST_TEST(item.m_type == Command::eCheckItem);
  BOOST_TEST(item.m_elementID == 8);
  BOOST_TEST(item.m_data == "d");

  // A type field that disagrees with the class is put right by a record of
  // the class's own kind.
  Command wrong;
  wrong.m_type = Command::eCheckItem;
  // As with "t" 2 above, the stored type ends as the class's own kind, here turning eCheckItem
  // back into eCommand.
  wrong.fromStream(Stream("{t:1}0"));
  BOOST_TEST(wrong.m_type == Command::eCommand);
}

BOOST_AUTO_TEST_CASE(RecordIsWrittenByTheRealClass) {
  // The type field says otherwise; the object's class decides.
  Command command;
  command.m_type = Command::eCheckItem;
  Stream out = command.toStream();
  // The written type is 0 for the Command class even though m_type says check item. The record
  // ends at "ti" with no subclass keys.
  BOOST_TEST(Value(out, "t") == "0");
  BOOST_TEST(Keys(out).back() == "ti");

  Selection selection;
  selection.m_type = Command::eCommand;
  selection.m_ids = {2};
  out = selection.toStream();
  BOOST_TEST(Value(out, "t") == "1");
  BOOST_TEST(Value(out, "s") == "2");

  CommandHistory history;
  // The history holds the record through a base-class pointer, so its "T" must come from the real
  // class.
  history.m_records.push_back(MakeRecord<Selection>(selection));
  out = history.toStream();
  BOOST_TEST(Value(out, "T") == "1");
  CommandHistory read;
  // The reader builds each record's class from its "T", so the read record is a Selection with its
  // ids.
  read.fromStream(out);
  BOOST_TEST_REQUIRE(read.m_records.size() == 1u);
  const auto* const readSelection = dynamic_cast<const Selection*>(read.m_records[0].get());
  BOOST_TEST_REQUIRE(readSelection != nullptr);
  BOOST_TEST(readSelection->m_ids == std::set<std::int32_t>{2});
}

BOOST_AUTO_TEST_CASE(HistoryRecord) {
  CommandHistory history;
  history.m_text = "note";
  auto command = MakeRecord<Command>();
  command->m_arguments = {"move"};
  auto selection = MakeRecord<Selection>();
  selection->m_ids = {3};
  auto item = MakeRecord<CheckItem>();
  item->m_elementID = 11;
  history.m_records = {command, selection, item};

  const Stream out = history.toStream();
  // The history text "P" comes first, then one "T" and "C" pair per record in list order.
  BOOST_TEST(Keys(out) == (std::vector<std::string>{"P", "T", "C", "T", "C", "T", "C"}));
  BOOST_TEST(Value(out, "P") == "note");
  BOOST_TEST(Value(out, "T", 2) == "2");
  // Each "C" holds the whole record text of its command, nested as one value.
  BOOST_TEST(Value(out, "C", 1) == selection->toStream().GetText());

  CommandHistory read;
  // A record already present is dropped by reading, so only the three read records remain.
  read.m_records = {MakeRecord<Command>()};
  BOOST_TEST(read.fromStream(out));
  BOOST_TEST(read.m_text == "note");
  BOOST_TEST_REQUIRE(read.m_records.size() == 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    BOOST_TEST_CONTEXT("record " << i) {
      BOOST_TEST(read.m_records[i]->toStream().GetText() ==
                 history.m_records[i]->toStream().GetText());
      BOOST_TEST(read.m_records[i]->getTypeName() == history.m_records[i]->getTypeName());
    }
  }
  // Writing the read history gives back the same text.
  BOOST_TEST(read.toStream().GetText() == out.GetText());
}

BOOST_AUTO_TEST_CASE(HistoryReaderPairsTypesWithCommands) {
  struct Row {
    const char* text;
    std::vector<std::wstring> kinds;  // the classes read, in order
  };
  // In the last row, "x" reads as type 0 and gives a command, "-1" names no class, and the unknown
  // "zz" between a "T" and its "C" does not break the pair. The empty stream reads with no
  // records.
  const Row rows[] = {
      {"", {}},
      {"{C:6}{c:1}x{T:1}1{C:0}", {L"sel"}},                // a "C" before any "T" is lost
      {"{T:1}0{C:0}{T:1}5{C:0}", {L"cmd"}},                // "T" 5 names no class
      {"{T:1}2{T:1}5{C:0}", {L"chk"}},                     // 5 leaves the pending record
      {"{T:1}1{T:1}0{C:0}{C:0}", {L"cmd"}},                // the later "T" replaces it
      {"{T:1}2{C:0}{T:1}2{C:0}{T:1}0", {L"chk", L"chk"}},  // a "T" without "C" adds nothing
      {"{T:1}x{C:0}{T:2}-1{C:0}{T:1}1{zz:1}z{C:6}{s:1}4", {L"cmd", L"sel"}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("stream " << row.text) {
      CommandHistory read;
      read.m_text = "kept";
      // Every row reads true: unmatched pairs are dropped, not reported.
      BOOST_TEST(read.fromStream(Stream(row.text)));
      std::vector<std::wstring> kinds;
      for (const auto& record : read.m_records) kinds.push_back(record->getTypeName());
      BOOST_TEST(kinds == row.kinds);
      BOOST_TEST(read.m_text == "kept");  // no "P": the text member stays
    }
  }
}

BOOST_AUTO_TEST_CASE(SaveAndLoad) {
  tessaron_test::ScratchTree scratch;
  CommandHistory history;
  history.m_text = "t";
  auto selection = MakeRecord<Selection>();
  Fill(*selection);
  selection->m_ids = {1, 2};
  history.m_records = {MakeRecord<Command>(), selection};

  // The folders up to the last backslash are made first.
  const std::wstring path = scratch.Path("new\\deeper\\history.tml");
  // save writes exactly the history's stream text to the file.
  BOOST_TEST(history.save(path));
  BOOST_TEST(scratch.Read("new/deeper/history.tml") == history.toStream().GetText());

  CommandHistory loaded;
  BOOST_TEST(loaded.load(path));
  BOOST_TEST(loaded.toStream().GetText() == history.toStream().GetText());

  // A missing file: false, and the earlier records are gone all the same.
  BOOST_TEST(!loaded.load(scratch.Path("missing.tml")));
  BOOST_TEST(loaded.m_records.empty());

  // An empty path makes save return false.
  BOOST_TEST(!history.save(std::wstring()));

  // An empty history with an empty text is an empty file, which loads.
  CommandHistory empty;
  BOOST_TEST(empty.save(scratch.Path("empty.tml")));
  BOOST_TEST(scratch.Exists("empty.tml"));
  BOOST_TEST(scratch.Read("empty.tml").empty());
  // Loading the empty file succeeds and empties the records. There is no "P" record, so m_text
  // keeps "t".
  BOOST_TEST(history.load(scratch.Path("empty.tml")));
  BOOST_TEST(history.m_records.empty());
  BOOST_TEST(history.m_text == "t");

  // Saving again replaces the file.
  history.m_text = "u";
  BOOST_TEST(history.save(path));
  // After the empty load the history has no records, so the new file holds only the text record.
  BOOST_TEST(scratch.Read("new/deeper/history.tml") == "{P:1}u");
}

BOOST_AUTO_TEST_CASE(TheSingletonSavesAndLoads) {
  tessaron_test::ScratchTree scratch;
  // The singleton is shared by the whole test run. It is cleared before use and again at the end
  // so no records reach other tests.
  CommandHistory& history = CommandHistory::get();
  history.clear(false);
  history.m_records.push_back(MakeRecord<CheckItem>());
  BOOST_TEST(history.save(scratch.Path("h.tml")));
  history.clear(false);
  BOOST_TEST(history.load(scratch.Path("h.tml")));
  BOOST_TEST_REQUIRE(history.m_records.size() == 1u);
  // The record read back has the check item class, chosen from its "T" record.
  BOOST_TEST(history.m_records[0]->getTypeName() == L"chk");
  history.clear(false);
}

BOOST_AUTO_TEST_SUITE_END()
