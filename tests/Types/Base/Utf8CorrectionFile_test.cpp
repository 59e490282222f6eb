// The UTF-8 correction file, read from the common support folder of a
// folder table whose data folder is D:\data (a scratch folder).
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/Utf8Correction.h"
#include "Types/Platform/CodePage.h"
#include "support/MappedDrive.h"
#include "support/TempRegistry.h"

namespace Convert = TypesDll::Convert;
namespace Registry = TypesDll::Registry;

namespace {

const char kRoot[] = "Software\\Velorin\\CorrectionTest\\";

struct CorrectionFixture : tessaron_test::MappedDrive {
  tessaron_test::TempRegistry registry;

  CorrectionFixture() {
    TypesDll::internal::ResetFolderTable();
    Registry::setRegistryRoot(kRoot);
    BOOST_REQUIRE(Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                        std::string(kRoot) + "Environment Params",
                                        "COMMONAPPDATADIR", "D:\\data", 0));
    boost::filesystem::create_directories(dir.File("data/Support"));
  }
  ~CorrectionFixture() {
    Convert::InitializeUtf8Correction("none");  // no such file: off, empty
    platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage);
    TypesDll::internal::ResetFolderTable();
    Registry::setRegistryRoot("");
  }
  void Correction(const std::string& language, const std::string& bytes) const {
    tessaron_test::WriteFileBytes(dir.File("data/Support/utf8." + language), bytes);
  }
  static bool Active() { return Convert::Utf8Correction().active.load(); }
};

// "Ö" in UTF-8 (ANSI form D6 in Windows-1252); "é" is C3 A9 in UTF-8.
const char kFile1252[] =
    "# correction for tests\n"
    "exclude_chars: \"\xC3\x96\"\r\n"
    "exclude_sample: \"C3,0xA9\"\n"
    "anything else\n";

}  // namespace

BOOST_FIXTURE_TEST_SUITE(Utf8CorrectionFile, CorrectionFixture)

BOOST_AUTO_TEST_CASE(SampleMarksTheFirstSequenceAsAnsi) {
  Correction("en", kFile1252);
  Convert::InitializeUtf8Correction("en");
  BOOST_TEST(Active());
  BOOST_TEST(!Convert::IsUTF8("\xC3\xA9"));
  BOOST_TEST(!Convert::IsUTF8("caf\xC3\xA9"));
  BOOST_TEST(Convert::IsUTF8("\xC3\xB6\xC3\xA9"));  // only the first sequence is looked up
  BOOST_TEST((Convert::UTF8ToUTF16("\xC3\xA9") == L"\u00C3\u00A9"));
  // The listed character's ANSI form (one byte) can never match a sequence.
  BOOST_TEST(Convert::IsUTF8("\xC3\x96"));
  // The same file again gives the same state.
  Convert::InitializeUtf8Correction("en");
  BOOST_TEST(Active());
  BOOST_TEST(!Convert::IsUTF8("\xC3\xA9"));
  auto& state = Convert::Utf8Correction();
  BOOST_TEST(state.excluded_chars.size() == 1u);
  BOOST_TEST(state.excluded_samples.size() == 1u);
}

BOOST_AUTO_TEST_CASE(RulesThatLeaveTheCorrectionOff) {
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"only samples", "exclude_sample: \"C3,A9\"\n"},
      {"commented list", "exclude_chars: \"\xC3\x96\" # no\nexclude_sample: \"C3,A9\"\n"},
      // U+0101 and U+0113 both become "?" in Windows-1252.
      {"shared ANSI form", "exclude_chars: \"\xC4\x81\xC4\x93\"\nexclude_sample: \"C3,A9\"\n"},
      {"one quote", "exclude_chars: \"\xC3\x96\nexclude_sample: \"C3,A9\"\n"},
      {"empty file", ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Correction("en", kFile1252);
      Convert::InitializeUtf8Correction("en");
      BOOST_REQUIRE(Active());
      Correction("en", row.bytes);
      Convert::InitializeUtf8Correction("en");
      BOOST_TEST(!Active());
      BOOST_TEST(Convert::IsUTF8("\xC3\xA9"));
    }
  }
}

BOOST_AUTO_TEST_CASE(LanguageMustBeAPlainToken) {
  Correction("en", kFile1252);
  tessaron_test::WriteFileBytes(dir.File("data/utf8.x"), kFile1252);
  for (const char* language : {"..\\utf8.x", "../x", "en.", "e n", "", "en\\..\\en"}) {
    BOOST_TEST_CONTEXT("language " << language) {
      Convert::InitializeUtf8Correction("en");
      BOOST_REQUIRE(Active());
      Convert::InitializeUtf8Correction(language);
      BOOST_TEST(!Active());
      BOOST_TEST(Convert::Utf8Correction().excluded_samples.empty());
    }
  }
  Correction("zh-Hant_2", kFile1252);
  Convert::InitializeUtf8Correction("zh-Hant_2");
  BOOST_TEST(Active());
}

BOOST_AUTO_TEST_CASE(MissingFolderOrFile) {
  Correction("en", kFile1252);
  Convert::InitializeUtf8Correction("en");
  BOOST_REQUIRE(Active());
  Convert::InitializeUtf8Correction("fr");
  BOOST_TEST(!Active());
  TypesDll::internal::ResetFolderTable();
  Registry::setRegistryRoot("Software\\Velorin\\Unregistered\\");
  Convert::InitializeUtf8Correction("en");
  BOOST_TEST(!Active());
}

BOOST_AUTO_TEST_CASE(DoubleByteCodePage) {
  BOOST_REQUIRE(platform::SetAnsiCodePage(932));
  // E0 A0 is a kanji in code page 932 and B1 a half-width katakana; the
  // three bytes also form a valid UTF-8 sequence.
  const char text[] = "\xE0\xA0\xB1";
  BOOST_TEST(Convert::IsUTF8(text));
  // The list in UTF-8 (U+6F22) and the same character in code page 932.
  Correction("ja", "exclude_chars: \"\xE6\xBC\xA2\"\nexclude_sample: \"E0,A0,B1\"\n");
  Convert::InitializeUtf8Correction("ja");
  BOOST_TEST(Active());
  BOOST_TEST(Convert::Utf8Correction().excluded_chars.count(L'\u6F22') == 1u);
  BOOST_TEST(Convert::Utf8Correction().excluded_chars_ansi.count("\x8A\xBF") == 1u);
  BOOST_TEST(!Convert::IsUTF8(text));
  BOOST_TEST((Convert::UTF8ToUTF16(text) == L"\u71FF\uFF71"));
  Correction("ja", "exclude_chars: \"\x8A\xBF\"\nexclude_sample: \"E0,A0,B1\"\n");
  Convert::InitializeUtf8Correction("ja");
  BOOST_TEST(Active());
  BOOST_TEST(Convert::Utf8Correction().excluded_chars.count(L'\u6F22') == 1u);
  // Two characters that code page 932 lacks share the form "?".
  Correction("ja", "exclude_chars: \"\xC4\x81\xC4\x93\"\nexclude_sample: \"E0,A0,B1\"\n");
  Convert::InitializeUtf8Correction("ja");
  BOOST_TEST(!Active());
  BOOST_TEST(Convert::IsUTF8(text));
}

// The folder fill converts the registry root (here holding "ö" in UTF-8),
// which takes the correction lock while the correction is active; the
// rebuild asks for the folder. The two run against each other from two
// threads, with the folder table emptied before each round.
BOOST_AUTO_TEST_CASE(FolderFillAndRebuildDoNotDeadlock) {
  const std::string root = "Software\\Velorin\\Caf\xC3\xB6\\";
  // The narrow registry functions read the name in the ANSI code page, the
  // wide ones as UTF-16: the two forms name two keys.
  BOOST_REQUIRE(Registry::WriteString(platform::HKEY_LOCAL_MACHINE, root + "Environment Params",
                                      "COMMONAPPDATADIR", "D:\\data", 0));
  BOOST_REQUIRE(
      Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                            std::wstring(L"Software\\Velorin\\Caf\u00F6\\Environment Params"),
                            std::wstring(L"COMMONAPPDATADIR"), std::wstring(L"D:\\data"), 0));
  Registry::setRegistryRoot(root);
  Correction("en", kFile1252);
  Convert::InitializeUtf8Correction("en");
  BOOST_REQUIRE(Active());
  auto rounds = std::async(std::launch::async, [] {
    for (int round = 0; round < 200; ++round) {
      TypesDll::internal::ResetFolderTable();
      std::thread rebuild([] { Convert::InitializeUtf8Correction("en"); });
      std::wstring folder = TypesDll::File::folderW(TypesDll::COMMONSUPPORTDIR, L"");
      rebuild.join();
      if (folder != L"D:\\data\\Support\\") return false;
    }
    return true;
  });
  if (rounds.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::cerr << "folder fill and correction rebuild deadlocked\n";
    std::abort();
  }
  BOOST_TEST(rounds.get());
  BOOST_TEST(Active());
}

BOOST_AUTO_TEST_SUITE_END()
