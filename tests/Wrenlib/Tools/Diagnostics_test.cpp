/*
 * Tests the diagnostic entries for memory, disk space and Windows version, and the collector that
 * gathers them. FakeMachine swaps the memory and free-space probes and the OS-version source for
 * functions that answer from the global g_machine, and restores the previous ones when it is
 * destroyed. Entries come either from each class's generateError, which reads those probes, or are
 * built by hand. They then go into an EntryCollector, which takes ownership and produces a status
 * string and a time-ordered log. The test cases without the fixture build all their entries by
 * hand, so they do not touch the probes.
 */
#include "Wrenlib/Tools/Diagnostics.h"

#include <boost/test/unit_test.hpp>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/Registry.h"
#include "Types/Base/TimeText.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Platform/Process.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Tools/internal/Diagnostics.h"
#include "support/FolderValues.h"
#include "support/TempRegistry.h"

namespace {

namespace Diag = Wrenlib::Diagnostics;

// Sizes are written in GiB (2^30 bytes), so every threshold in the tables below is an exact
// multiple.
constexpr uint64_t kGiB = uint64_t{1} << 30;

// What the fake machine answers.
struct Machine {
  // When false, FakeMemory fails as a failed system query would.
  bool memory_ok = true;
  uint64_t total_phys = 16 * kGiB;
  std::optional<uint64_t> user_free;  // none: the query fails
  std::optional<uint64_t> c_free;
  platform::OsVersion version{2, 10, 0, 19045};
  std::vector<std::string> asked;  // the free-space queries, in order
};
// The probes are plain function pointers and cannot carry state, so the fakes read this global;
// the fixture resets it for each test.
Machine g_machine;

// Available memory is always half the total. dwLength is left alone, so the dwLength check in the
// memory test shows that the code under test sets it.
bool FakeMemory(platform::MEMORYSTATUSEX* status) {
  if (!g_machine.memory_ok) return false;
  status->ullTotalPhys = g_machine.total_phys;
  status->ullAvailPhys = g_machine.total_phys / 2;
  return true;
}

// Records every path before answering, so a test can see the order of the queries. Only the exact
// text "c:\\" gets c_free; every other path gets user_free.
bool FakeFreeSpace(const std::string& path, uint64_t* free) {
  g_machine.asked.push_back(path);
  const std::optional<uint64_t>& answer = path == "c:\\" ? g_machine.c_free : g_machine.user_free;
  if (!answer) return false;
  *free = *answer;
  return true;
}

bool FakeVersion(platform::OsVersion* version) {
  *version = g_machine.version;
  return true;
}

// A machine with enough of everything, the application-data folder
// "D:\user\", and the probes answering from g_machine.
struct FakeMachine {
  tessaron_test::TempRegistry registry;
  Diag::internal::Probes previous_probes;
  platform::OsVersionSource previous_version;

  FakeMachine() {
    g_machine = Machine();
    g_machine.user_free = 100 * kGiB;
    g_machine.c_free = 100 * kGiB;
    tessaron_test::UseFolderValues(
        "Software\\Velorin\\DiagnosticsTest\\",
        {{"COMMONAPPDATADIR", "D:\\common"}, {"USERAPPDATADIR", "D:\\user"}});
    Diag::internal::Probes probes;
    probes.memoryStatus = &FakeMemory;
    probes.freeSpace = &FakeFreeSpace;
    // SetProbes returns the probes it replaced; they are kept so the destructor can put them back.
    previous_probes = Diag::internal::SetProbes(probes);
    previous_version = platform::SetOsVersionSource(&FakeVersion);
  }
  // Restores in the reverse order of the constructor.
  ~FakeMachine() {
    platform::SetOsVersionSource(previous_version);
    Diag::internal::SetProbes(previous_probes);
    tessaron_test::ForgetFolderValues();
  }
};

// generateError hands back an owned raw pointer, or null when there is nothing to report.
template <typename Entry>
std::unique_ptr<Entry> Generate() {
  return std::unique_ptr<Entry>(Entry::generateError());
}

// Entries made by hand, as the checks make them.
std::unique_ptr<Diag::NotEnoughDrive> Drive(const char* key, double gib) {
  auto entry = std::make_unique<Diag::NotEnoughDrive>();
  entry->key = key;
  entry->freeSpaceGB = gib;
  return entry;
}

std::unique_ptr<Diag::Windows> WindowsEntry(const char* key) {
  auto entry = std::make_unique<Diag::Windows>();
  entry->key = key;
  return entry;
}

// Adds `entry` and checks that the collector took it over.
template <typename Entry>
void Add(Diag::EntryCollector& collector, std::unique_ptr<Entry> entry) {
  // The pointer is released first because addEntry nulls it once it takes ownership; the check
  // below relies on that, and without the release the unique_ptr would delete the entry a second
  // time.
  Diag::BaseEntry* raw = entry.release();
  collector.addEntry(raw);
  BOOST_TEST(raw == nullptr);
}

// An importance answer as text: "true", "false" or "none".
std::string Opinion(const std::optional<bool>& answer) {
  return !answer ? "none" : *answer ? "true" : "false";
}

// Empty text gives no lines. A missing final newline still yields the last line, and a trailing
// newline would yield an empty last line. When find returns npos, substr stops at the end of the
// string.
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (!text.empty()) {
    const std::size_t end = text.find(L'\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return lines;
}

std::size_t CountContaining(const std::vector<std::wstring>& lines, const std::wstring& part) {
  std::size_t count = 0;
  for (const std::wstring& line : lines) count += line.find(part) != std::wstring::npos ? 1 : 0;
  return count;
}

}  // namespace

BOOST_FIXTURE_TEST_SUITE(DiagnosticsChecks, FakeMachine)

BOOST_AUTO_TEST_CASE(MemoryIsRoundedUpToWholeGiB) {
  struct Row {
    uint64_t total;
    const wchar_t* message;  // null: no entry
  };
  // Entries appear only when the total, rounded up to whole GiB, is below 8. For example, 6.2 GiB
  // rounds up to 7, giving "7GB". 7 GiB + 1 byte rounds up to 8, giving no entry. Half a GiB
  // reports as 1GB. The largest uint64_t gives no entry.
  const Row rows[] = {
      {15 * kGiB / 2, nullptr},  // 7.5 GiB rounds up to 8
      {62 * kGiB / 10, L"Total RAM size: 7GB"},
      {7 * kGiB, L"Total RAM size: 7GB"},
      {7 * kGiB + 1, nullptr},
      {8 * kGiB, nullptr},
      {kGiB / 2, L"Total RAM size: 1GB"},
      {~uint64_t{0}, nullptr},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("total " << row.total) {
      g_machine.total_phys = row.total;
      const auto entry = Generate<Diag::NotEnoughRAM>();
      BOOST_TEST((entry != nullptr) == (row.message != nullptr));
      // A mismatch in null-ness has already been reported, so the field checks are skipped.
      if (!entry || !row.message) continue;
      BOOST_TEST(entry->message == row.message);
      BOOST_TEST(entry->key == "TOTAL");
      BOOST_TEST(entry->priority == 10);
      BOOST_TEST(entry->getTypeLetter() == "R");
      BOOST_TEST_REQUIRE(entry->memoryStatus() != nullptr);
      BOOST_TEST(entry->memoryStatus()->ullTotalPhys == row.total);
      BOOST_TEST(entry->memoryStatus()->dwLength == sizeof(platform::MEMORYSTATUSEX));
    }
  }
  // A query that fails would read as no memory at all: no finding.
  g_machine.total_phys = 2 * kGiB;
  // Without this, the failed probe would read as zero memory.
  g_machine.memory_ok = false;
  BOOST_TEST(!Generate<Diag::NotEnoughRAM>());
}

BOOST_AUTO_TEST_CASE(DiskReportsOneVolumeACall) {
  struct Row {
    const char* name;
    std::optional<uint64_t> user_free;
    std::optional<uint64_t> c_free;
    const char* key;  // null: no entry
    const wchar_t* message;
    std::size_t queries;
  };
  // The threshold is 5 GiB, and exactly 5 counts as enough. The user folder is asked first; when
  // it is low, drive c is never asked. In the first row, 4.5 GiB gives key USER and one query,
  // even though c has only 1 GiB. A failed query counts as enough space. Fractions are printed as
  // they are, e.g. 2.25GB.
  const Row rows[] = {
      {"low application data", 9 * kGiB / 2, 1 * kGiB, "USER",
       L"Free space at user app data: 4.5GB", 1},
      {"exactly 5 GiB on both", 5 * kGiB, 5 * kGiB, nullptr, nullptr, 2},
      {"just below 5 GiB", 5 * kGiB - 1, 100 * kGiB, "USER", nullptr, 1},
      {"low drive c", 5 * kGiB, 1 * kGiB, "C", L"Free space at drive c : 1GB", 2},
      {"failed query counts as enough", std::nullopt, 9 * kGiB / 4, "C",
       L"Free space at drive c : 2.25GB", 2},
      {"both queries fail", std::nullopt, std::nullopt, nullptr, nullptr, 2},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      g_machine.user_free = row.user_free;
      g_machine.c_free = row.c_free;
      g_machine.asked.clear();
      const auto entry = Generate<Diag::NotEnoughDrive>();
      BOOST_TEST((entry != nullptr) == (row.key != nullptr));
      // REQUIRE stops this row before the indexing below could go past the end.
      BOOST_TEST_REQUIRE(g_machine.asked.size() == row.queries);
      BOOST_TEST(g_machine.asked[0] == "D:\\user\\");
      if (row.queries > 1) BOOST_TEST(g_machine.asked[1] == "c:\\");
      if (!entry || !row.key) continue;
      BOOST_TEST(entry->key == row.key);
      BOOST_TEST(entry->priority == 10);
      BOOST_TEST(entry->getTypeLetter() == "D");
      // A row with a null message leaves the text unchecked, e.g. 5 GiB minus one byte.
      if (row.message) BOOST_TEST(entry->message == row.message);
    }
  }
}

BOOST_AUTO_TEST_CASE(WindowsBeforeTenOnly) {
  // Version 6.1 build 7601 is reported with the text "Windows 7"; 10.0 is not reported.
  g_machine.version = platform::OsVersion{2, 6, 1, 7601};
  const auto seven = Generate<Diag::Windows>();
  BOOST_TEST_REQUIRE(seven.get() != nullptr);
  BOOST_TEST(seven->message == L"Windows version: Windows 7 6.1.7601");
  BOOST_TEST(seven->key == "VER");
  BOOST_TEST(seven->priority == 10);
  BOOST_TEST(seven->getTypeLetter() == "W");

  g_machine.version = platform::OsVersion{2, 10, 0, 19045};
  BOOST_TEST(!Generate<Diag::Windows>());
  // Linux is no Windows: never reported.
  platform::SetOsVersionSource(nullptr);
  BOOST_TEST(!Generate<Diag::Windows>());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_CASE(ImportanceRules) {
  const auto a = Drive("USER", 1.0);
  const auto b = Drive("USER", 2.0);
  const auto c = Drive("C", 0.5);
  const auto odd = Drive("X", 0.5);
  BOOST_TEST(Opinion(a->isMoreImportantThen(*b)) == "true");
  BOOST_TEST(Opinion(b->isMoreImportantThen(*a)) == "false");
  BOOST_TEST(Opinion(a->isMoreImportantThen(*a)) == "false");
  BOOST_TEST(Opinion(c->isMoreImportantThen(*a)) == "false");  // keys differ
  BOOST_TEST(Opinion(odd->isMoreImportantThen(*Drive("X", 1.0))) == "none");

  BOOST_TEST(Opinion(WindowsEntry("VER")->isMoreImportantThen(*WindowsEntry("VER"))) == "true");
  BOOST_TEST(Opinion(WindowsEntry("VER")->isMoreImportantThen(*WindowsEntry("X"))) == "false");
  BOOST_TEST(Opinion(WindowsEntry("X")->isMoreImportantThen(*WindowsEntry("X"))) == "none");

  // The base rule has an opinion on memory entries only.
  const Diag::BaseEntry& base_a = *a;
  // Through a BaseEntry reference, the drive and Windows entries give no opinion.
  BOOST_TEST(Opinion(base_a.isMoreImportantThen(*b)) == "none");
  const auto w = WindowsEntry("VER");
  const Diag::BaseEntry& base_w = *w;
  BOOST_TEST(Opinion(base_w.isMoreImportantThen(*WindowsEntry("VER"))) == "none");

  // Memory entries made by hand have no record: no opinion.
  Diag::NotEnoughRAM bare;
  bare.key = "TOTAL";
  BOOST_TEST(Opinion(bare.isMoreImportantThen(bare)) == "none");
}

// Copying and assigning deep-copy the memory record: the pointer differs but the contents are the
// same. Assigning a default entry clears both the record and the key.
BOOST_FIXTURE_TEST_CASE(MemoryEntryCopiesOwnTheirRecord, FakeMachine) {
  g_machine.total_phys = 4 * kGiB;
  const auto made = Generate<Diag::NotEnoughRAM>();
  BOOST_TEST_REQUIRE(made.get() != nullptr);
  Diag::NotEnoughRAM copy(*made);
  BOOST_TEST_REQUIRE(copy.memoryStatus() != nullptr);
  BOOST_TEST(copy.memoryStatus() != made->memoryStatus());
  BOOST_TEST(copy.memoryStatus()->ullTotalPhys == 4 * kGiB);
  BOOST_TEST(copy.message == made->message);
  BOOST_TEST(copy.timeStamp == made->timeStamp);

  Diag::NotEnoughRAM assigned;
  assigned = *made;
  BOOST_TEST_REQUIRE(assigned.memoryStatus() != nullptr);
  BOOST_TEST(assigned.memoryStatus() != made->memoryStatus());
  BOOST_TEST(assigned.key == "TOTAL");
  assigned = Diag::NotEnoughRAM();
  BOOST_TEST(assigned.memoryStatus() == nullptr);
  BOOST_TEST(assigned.key.empty());
  const Diag::NotEnoughRAM& same = assigned;
  assigned = same;  // self-assignment keeps the entry
  BOOST_TEST(assigned.memoryStatus() == nullptr);
}

BOOST_AUTO_TEST_CASE(CollectorStatusAndNullEntries) {
  Diag::EntryCollector collector;
  Diag::BaseEntry* none = nullptr;
  // A null entry is ignored; the empty collector gives an empty status and log.
  collector.addEntry(none);
  BOOST_TEST(collector.empty());
  BOOST_TEST(collector.getStatus() == "");
  BOOST_TEST(collector.getLog() == L"");

  Add(collector, WindowsEntry("VER"));
  Add(collector, Drive("C", 1.0));
  // The status lists each type letter once, in letter order, whatever order the entries were added
  // in.
  BOOST_TEST(collector.getStatus() == "D;W");
  auto ram = std::make_unique<Diag::NotEnoughRAM>();
  ram->key = "TOTAL";
  Add(collector, std::move(ram));
  Add(collector, Drive("USER", 1.0));
  BOOST_TEST(!collector.empty());
  BOOST_TEST(collector.getStatus() == "D;R;W");
}

// The collector keeps a single R entry and replaces it only with one that is more important, i.e.
// less memory. Each log line is the entry's time text, a blank and its message.
BOOST_FIXTURE_TEST_CASE(CollectorKeepsTheSmallerMemoryEntry, FakeMachine) {
  Diag::EntryCollector collector;
  g_machine.total_phys = 6 * kGiB;
  auto first = Generate<Diag::NotEnoughRAM>();
  first->timeStamp = 1000;
  Add(collector, std::move(first));

  // Equal memory is not more important: the first stays.
  auto equal = Generate<Diag::NotEnoughRAM>();
  equal->timeStamp = 2000;
  Add(collector, std::move(equal));
  BOOST_TEST(collector.getLog() ==
             TypesDll::Convert::TimeToWString(1000) + L" Total RAM size: 6GB");

  // More memory is dropped too.
  g_machine.total_phys = 7 * kGiB;
  auto more = Generate<Diag::NotEnoughRAM>();
  more->timeStamp = 3000;
  Add(collector, std::move(more));
  BOOST_TEST(collector.getLog() ==
             TypesDll::Convert::TimeToWString(1000) + L" Total RAM size: 6GB");

  // Less memory replaces it: the log shows the newer entry and its time.
  g_machine.total_phys = 2 * kGiB;
  auto less = Generate<Diag::NotEnoughRAM>();
  less->timeStamp = 4000;
  Add(collector, std::move(less));
  BOOST_TEST(collector.getLog() ==
             TypesDll::Convert::TimeToWString(4000) + L" Total RAM size: 2GB");
  BOOST_TEST(collector.getStatus() == "R");
}

BOOST_AUTO_TEST_CASE(LogIsOrderedByStamp) {
  Diag::EntryCollector collector;
  // Added by class; the log orders by stamp, equal stamps in the order of
  // the collector (entries of one class in the order they came).
  auto d1 = Drive("C", 1.0);
  d1->timeStamp = 300;
  d1->message = L"d1";
  auto d2 = Drive("C", 2.0);
  d2->timeStamp = 100;
  d2->message = L"d2";
  auto d3 = Drive("USER", 3.0);
  d3->timeStamp = 200;
  d3->message = L"d3";
  auto d4 = Drive("USER", 4.0);
  d4->timeStamp = 200;
  d4->message = L"d4";
  Add(collector, std::move(d1));
  Add(collector, std::move(d2));
  Add(collector, std::move(d3));
  Add(collector, std::move(d4));
  // Ties at 200 keep the order in which they were added: d3 comes before d4.
  const std::wstring expected = TypesDll::Convert::TimeToWString(100) + L" d2\n" +
                                TypesDll::Convert::TimeToWString(200) + L" d3\n" +
                                TypesDll::Convert::TimeToWString(200) + L" d4\n" +
                                TypesDll::Convert::TimeToWString(300) + L" d1";
  BOOST_TEST(collector.getLog() == expected);
}

// The global collector lives for the process, so every use of it is here.
BOOST_FIXTURE_TEST_CASE(QuickTestsFillTheGlobalCollector, FakeMachine) {
  // Four threads take the collector concurrently; each must get the same instance as the main
  // thread.
  std::vector<Diag::EntryCollector*> seen(4, nullptr);
  {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      threads.emplace_back([&seen, i] { seen[i] = &Diag::getGlobalCollector(); });
    }
    for (std::thread& thread : threads) thread.join();
  }
  Diag::EntryCollector& global = Diag::getGlobalCollector();
  for (Diag::EntryCollector* collector : seen) BOOST_TEST(collector == &global);
  BOOST_TEST(global.empty());

  g_machine.total_phys = 4 * kGiB;
  g_machine.user_free = 2 * kGiB;
  g_machine.version = platform::OsVersion{2, 6, 1, 7601};
  // Running twice gives five lines: the RAM entry is kept once, while the drive and Windows
  // entries are added each time.
  Diag::doQuickTest();
  Diag::doQuickTest();
  std::vector<std::wstring> lines = Lines(global.getLog());
  BOOST_TEST(lines.size() == 5u);
  BOOST_TEST(CountContaining(lines, L"Total RAM size: 4GB") == 1u);
  BOOST_TEST(CountContaining(lines, L"Free space at user app data: 2GB") == 2u);
  BOOST_TEST(CountContaining(lines, L"Windows version: Windows 7 6.1.7601") == 2u);
  BOOST_TEST(global.getStatus() == "D;R;W");

  // The project test does the same; its path is not used.
  Diag::doProjectTest(L"Z:\\no such project");
  lines = Lines(global.getLog());
  // One more drive and one more Windows line, with the RAM line still single.
  BOOST_TEST(lines.size() == 7u);
  BOOST_TEST(CountContaining(lines, L"Total RAM size") == 1u);
}
