// The Python runtime handler over a folder table whose data folder is
// D:\data (a scratch folder), with a fresh registry store per test.
#include "Wrenlib/Tools/PythonHandler.h"

#include <boost/filesystem.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Platform/RegistryStore.h"
#include "Wrenlib/Tools/internal/PythonHandler.h"
#include "support/ArgvRecord.h"
#include "support/FolderValues.h"
#include "support/MappedDrive.h"
#include "support/TempRegistry.h"

namespace Registry = TypesDll::Registry;
using Wrenlib::Python::Handler;

namespace {

// This is the registry root under which the folder values are stored for this suite.
const char kRoot[] = "Software\\Velorin\\PythonTest\\";
// The marker value TSAIInstalled lives under this key in HKEY_LOCAL_MACHINE.
const char kMarkerKey[] = "SOFTWARE\\Velorin\\Tessaron.QZ2026";

// Each test gets a new fixture. The data folder holds an empty TSPython folder with no settings
// file, and an empty python.exe sits under "py dir" so the interpreter check has a file to find.
struct HandlerFixture : tessaron_test::MappedDrive {
  tessaron_test::TempRegistry registry;

  HandlerFixture() {
    tessaron_test::UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}});
    boost::filesystem::create_directories(dir.File("data/Support/TSPython"));
    boost::filesystem::create_directories(dir.File("py dir"));
    tessaron_test::WriteFileBytes(dir.File("py dir/python.exe"), "");
  }
  // Undoes UseFolderValues so the next test's folder table starts clean.
  ~HandlerFixture() { tessaron_test::ForgetFolderValues(); }

  std::string ConfigFile() const { return dir.File("data/Support/TSPython/tsPyCfg.xml"); }
  // The settings file as the system stores it: UTF-16LE units, no mark.
  void Config(const std::wstring& text) const {
    tessaron_test::WriteFileBytes(ConfigFile(), tessaron_test::Utf16Bytes(text));
  }
  // Writes raw bytes with any value type, which lets the size rules of ReadRegistryMarker be
  // driven directly; KEY_WOW64_64KEY selects the 64-bit registry view.
  static void Marker(platform::DWORD type, const std::string& bytes) {
    platform::HKEY key = nullptr;
    BOOST_REQUIRE(platform::RegCreateKeyExA(platform::HKEY_LOCAL_MACHINE, kMarkerKey, 0, nullptr, 0,
                                            platform::KEY_WRITE | platform::KEY_WOW64_64KEY,
                                            nullptr, &key, nullptr) == platform::ERROR_SUCCESS);
    BOOST_REQUIRE(platform::RegSetValueExA(
                      key, "TSAIInstalled", 0, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<platform::DWORD>(bytes.size())) == platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
  }
};

// The text has two sibling top-level elements, PyGeneral and PipeServer; size_element is spliced
// into PipeServer so tests can omit or spoil the buffer size.
std::wstring Settings(const std::wstring& exe, const std::wstring& size_element) {
  return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PyGeneral>\n"
         L"<pyVersion>3.12</pyVersion>\n"
         L"<pyInstallerURL>https://example.test/py.exe</pyInstallerURL>\n"
         L"<pyEXE>" +
         exe + L"</pyEXE>\n</PyGeneral>\n<PipeServer>" + size_element + L"</PipeServer>\n";
}

// This is the interpreter file the fixture creates, seen through the mapped D: drive.
const wchar_t kExe[] = L"D:\\py dir\\python.exe";
const wchar_t kSize[] = L"<pipeBufferSize>512</pipeBufferSize>";

}  // namespace

BOOST_FIXTURE_TEST_SUITE(PythonHandler, HandlerFixture)

BOOST_AUTO_TEST_CASE(DefaultsBeforeInit) {
  // These are the values a handler holds before Init reads anything.
  const Handler handler;
  BOOST_TEST((handler.pyVersion == L"3.11"));
  // The installer URL is checked by its scheme and by its path from /ftp/ onward.
  BOOST_TEST((handler.pyInstallerURL.find(L"https://") == 0u));
  BOOST_TEST((handler.pyInstallerURL.substr(handler.pyInstallerURL.find(L"/ftp/")) ==
              L"/ftp/python/3.11.5/python-3.11.5-amd64.exe"));
  BOOST_TEST((handler.pyEXE == L"/usr/bin/python3"));
  BOOST_TEST(handler.pipeBufferSize == 16384);
  BOOST_TEST(handler.flags == 0u);
  BOOST_TEST(handler.configPath.empty());
  BOOST_TEST(!handler.Installed());
  // GetInstance returns the same object on every call.
  BOOST_TEST((&Handler::GetInstance() == &Handler::GetInstance()));
}

BOOST_AUTO_TEST_CASE(MissingFileFailsOnceAndWritesNothing) {
  Handler handler;
  handler.WriteSampleConfig();  // before Init: nothing
  BOOST_TEST(!boost::filesystem::exists(ConfigFile()));
  // A missing file sets both kInitialised and kInitFailed and leaves configPath empty.
  BOOST_TEST(!handler.Init());
  BOOST_TEST(handler.flags == (Handler::kInitialised | Handler::kInitFailed));
  BOOST_TEST(handler.configPath.empty());
  // The answer stands: the file is not looked for again.
  Config(Settings(kExe, kSize));
  // kInitialised is already set, so Init returns the stored failure without looking for the file
  // written just before.
  BOOST_TEST(!handler.Init());
  handler.WriteSampleConfig();
  // pyVersion is still the default, which shows that the new file was never read.
  BOOST_TEST(handler.pyVersion == L"3.11");
  BOOST_TEST(!handler.Installed());
}

BOOST_AUTO_TEST_CASE(CompleteSettingsAndMarker) {
  // This is a DWORD of 1 in little-endian byte order.
  Marker(platform::REG_DWORD, std::string("\x01\x00\x00\x00", 4));
  // Spaces around the number still parse as 512.
  Config(Settings(kExe, L"<pipeBufferSize> 512 </pipeBufferSize>"));
  Handler handler;
  BOOST_TEST(handler.Init());
  // A second Init returns the same result, and the flags hold exactly these four bits.
  BOOST_TEST(handler.Init());
  BOOST_TEST(handler.flags == (Handler::kRegistryMarker | Handler::kSettingsRead |
                               Handler::kInterpreterPresent | Handler::kInitialised));
  BOOST_TEST(handler.Installed());
  BOOST_TEST(handler.pyVersion == L"3.12");
  BOOST_TEST(handler.pyInstallerURL == L"https://example.test/py.exe");
  BOOST_TEST(handler.pyEXE == kExe);
  BOOST_TEST(handler.pipeBufferSize == 512);
  // configPath is built from the data folder as a drive path, with backslashes.
  BOOST_TEST(handler.configPath == L"D:\\data\\Support\\TSPython\\tsPyCfg.xml");
}

BOOST_AUTO_TEST_CASE(InstalledNeedsAllThree) {
  struct Case {
    const char* what;
    bool marker;
    std::wstring exe;
    bool init;
    bool installed;
  };
  // Installed is true only when the marker, the settings and the interpreter as a regular file are
  // all present; a folder at the interpreter path does not count, although Init still succeeds.
  const Case cases[] = {
      {"all there", true, kExe, true, true},
      {"marker 0", false, kExe, true, false},
      {"no interpreter", true, L"D:\\nowhere\\python.exe", true, false},
      {"interpreter is a folder", true, L"D:\\py dir", true, false},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.what) {
      // The first of the four DWORD bytes is 1 or 0.
      Marker(platform::REG_DWORD,
             std::string(c.marker ? "\x01" : "\x00", 1) + std::string(3, '\0'));
      Config(Settings(c.exe, kSize));
      Handler handler;
      BOOST_TEST(handler.Init() == c.init);
      BOOST_TEST(handler.Installed() == c.installed);
    }
  }
}

BOOST_AUTO_TEST_CASE(RegistryMarkerBySize) {
  struct Case {
    const char* what;
    platform::DWORD type;
    std::string bytes;
    bool counts;
  };
  // For 2 and 4 bytes, a nonzero byte other than the first is enough. For 8 bytes, the value
  // counted only when the first byte was nonzero. Sizes 0, 5 and 9 never count, whatever the
  // bytes.
  const Case cases[] = {
      {"dword 1", platform::REG_DWORD, std::string("\x01\x00\x00\x00", 4), true},
      {"dword 0", platform::REG_DWORD, std::string(4, '\0'), false},
      {"dword high byte", platform::REG_DWORD, std::string("\x00\x00\x00\x80", 4), true},
      {"qword low byte", platform::REG_QWORD, std::string("\x02\0\0\0\0\0\0\0", 8), true},
      {"qword high byte only", platform::REG_QWORD, std::string("\0\x01\0\0\0\0\0\x01", 8), false},
      {"two bytes", platform::REG_BINARY, std::string("\x00\x01", 2), true},
      {"empty", platform::REG_BINARY, std::string(), false},
      {"five bytes", platform::REG_BINARY, std::string("\x01\x01\x01\x01\x01", 5), false},
      {"nine bytes", platform::REG_BINARY, std::string(9, '\x01'), false},
  };
  // The new registry store holds no marker value yet, so the result is false.
  BOOST_TEST(!Wrenlib::Python::internal::ReadRegistryMarker());  // no value
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.what) {
      Marker(c.type, c.bytes);
      BOOST_TEST(Wrenlib::Python::internal::ReadRegistryMarker() == c.counts);
    }
  }
}

BOOST_AUTO_TEST_CASE(IncompleteSettingsKeepWhatWasRead) {
  struct Case {
    const char* what;
    std::wstring text;
    const wchar_t* exe;  // pyEXE afterwards
  };
  // Each case fails Init but keeps the values read before the failure. pyEXE is kept where
  // present, while pipeBufferSize stays at 16384 and kSettingsRead stays clear; 4294967296 is one
  // past the largest 32-bit value.
  const Case cases[] = {
      {"no buffer size", Settings(kExe, L""), kExe},
      {"buffer size not a number", Settings(kExe, L"<pipeBufferSize>12x</pipeBufferSize>"), kExe},
      {"buffer size too large", Settings(kExe, L"<pipeBufferSize>4294967296</pipeBufferSize>"),
       kExe},
      {"no interpreter",
       L"<PyGeneral><pyVersion>3.12</pyVersion>"
       L"<pyInstallerURL>u</pyInstallerURL></PyGeneral>",
       L"/usr/bin/python3"},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.what) {
      Config(c.text);
      Handler handler;
      BOOST_TEST(!handler.Init());
      BOOST_TEST(handler.pyVersion == L"3.12");
      BOOST_TEST(handler.pyEXE == c.exe);
      BOOST_TEST(handler.pipeBufferSize == 16384);
      BOOST_TEST((handler.flags & Handler::kSettingsRead) == 0u);
      BOOST_TEST((handler.flags & Handler::kInitFailed) != 0u);
      BOOST_TEST(!handler.Installed());
    }
  }
}

BOOST_AUTO_TEST_CASE(TextThatIsNoXmlRaisesAndLeavesItUninitialised) {
  const std::string utf8 = "<?xml version=\"1.0\"?><PyGeneral><pyVersion>3</pyVersion></PyGeneral>";
  std::wstring deep;
  // This builds 100 nested, unclosed <a> elements.
  for (int i = 0; i < 100; ++i) deep += L"<a>";
  const std::string bad[] = {
      utf8,                                                       // UTF-8 read as UTF-16 units
      tessaron_test::Utf16Bytes(L"<PyGeneral>"),                  // cut short
      tessaron_test::Utf16Bytes(deep),                            // nested too deep
      tessaron_test::Utf16Bytes(std::wstring(L"<a/>\0<b/>", 9)),  // a zero unit
  };
  for (const std::string& bytes : bad) {
    // The row index is the pointer difference from the start of the array.
    BOOST_TEST_CONTEXT("text " << (&bytes - bad)) {
      tessaron_test::WriteFileBytes(ConfigFile(), bytes);
      Handler handler;
      // The parser error leaves Init with kInitialised still clear, so unlike a missing file, a
      // later Init reads again.
      BOOST_CHECK_THROW(handler.Init(), boost::property_tree::xml_parser_error);
      BOOST_TEST((handler.flags & Handler::kInitialised) == 0u);
      // Mended, a later Init reads it.
      Config(Settings(kExe, kSize));
      BOOST_TEST(handler.Init());
    }
  }
}

BOOST_AUTO_TEST_CASE(SampleConfigRewritesTheFile) {
  // The ampersand in the path must be escaped when the file is written back.
  Config(Settings(L"D:\\py & co\\python.exe", kSize));
  Handler handler;
  BOOST_TEST(handler.Init());
  // Changing the field after Init shows that WriteSampleConfig writes the handler's current
  // values, plus a fixed tsPyPkgVersion line, with three-space indents.
  handler.pipeBufferSize = 4096;
  handler.WriteSampleConfig();
  const std::wstring expected =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      L"<PyGeneral>\n"
      L"   <tsPyPkgVersion>x.x</tsPyPkgVersion>\n"
      L"   <pyVersion>3.12</pyVersion>\n"
      L"   <pyInstallerURL>https://example.test/py.exe</pyInstallerURL>\n"
      L"   <pyEXE>D:\\py &amp; co\\python.exe</pyEXE>\n"
      L"</PyGeneral>\n"
      L"<PipeServer>\n"
      L"   <pipeBufferSize>4096</pipeBufferSize>\n"
      L"</PipeServer>\n";
  // The file is compared as UTF-16LE bytes without a byte order mark, the same form Config writes.
  BOOST_TEST(tessaron_test::ReadFileBytes(ConfigFile()) == tessaron_test::Utf16Bytes(expected));
  // What it wrote reads back.
  Handler again;
  BOOST_TEST(again.Init());
  BOOST_TEST(again.pyEXE == L"D:\\py & co\\python.exe");
  BOOST_TEST(again.pipeBufferSize == 4096);
}

BOOST_AUTO_TEST_CASE(SampleConfigAfterAFailedRead) {
  // The buffer size is missing, so Init fails, but the file was found and configPath was set.
  Config(Settings(kExe, L""));
  Handler handler;
  BOOST_TEST(!handler.Init());
  handler.WriteSampleConfig();  // the file was found: it is written
  Handler again;
  BOOST_TEST(again.Init());
  // The rewritten file carries the default 16384, so the settings are now complete.
  BOOST_TEST(again.pipeBufferSize == 16384);
}

BOOST_AUTO_TEST_CASE(RunPythonStartsExactlyThatInterpreter) {
  tessaron_test::ArgvRecord record;
  // InstallRecorder puts a program that records its argv at a path with spaces and returns its
  // native path.
  const std::string program = record.InstallRecorder("python dir/py thon");
  Handler handler;
  // FromNativePathW turns the native path back into the drive path form the handler uses.
  handler.pyEXE = platform::FromNativePathW(program);
  // The arguments are split like a command line, so "a b" in quotes arrives as one argument.
  BOOST_TEST(handler.RunPython(L"\"a b\" c"));
  std::vector<std::string> args;
  std::string fds;
  BOOST_REQUIRE(record.Wait(&args, &fds));
  BOOST_TEST(args == (std::vector<std::string>{program, "a b", "c"}),
             boost::test_tools::per_element());

  handler.pyEXE = L"D:\\nowhere\\python.exe";
  // An interpreter path that does not exist makes RunPython return false.
  BOOST_TEST(!handler.RunPython(L"x"));
  // A quote would end the program's place and let the rest become arguments.
  handler.pyEXE = L"D:\\py dir\\python.exe\" -c \"x";
  // The quote makes RunPython refuse, and no program is started.
  BOOST_TEST(!handler.RunPython(L"x"));
}

BOOST_AUTO_TEST_SUITE_END()
