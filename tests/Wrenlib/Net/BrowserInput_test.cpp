/*
 * Checks the browser request classes and their run of the external browser. The classes' first
 * five virtual operations must stay in a fixed slot order. Constructors fill the members and write
 * the request XML, and paths are quoted for the command line. Using the fixture's fake browser,
 * whose script and recorded arguments sit next to a scratch file, the tests cover a full run and
 * result processing, failures that return false, and a pipe conversation that hands back several
 * results in turn. Last come reaping a browser still running at destruction, cleanup of the
 * session cache folder, and the side file the maps request writes to the temporary folder.
 */
#include "Wrenlib/Net/BrowserInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "BrowserFixture.h"
#include "Types/Base/Convert.h"
#include "Types/Base/Registry.h"
#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Net/BrowserResult.h"
#include "support/ProcessGone.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"
#include "support/VirtualSlot.h"

namespace {

using namespace Wrenlib::Browser;
using tessaron_test::ReadFileBytes;
using tessaron_test::ScratchDir;
using tessaron_test::WriteFileBytes;

// Turns a scratch path into the wide Windows-style form that the request constructors take.
std::wstring Windows(const std::string& native) { return platform::FromNativePathW(native); }

using tessaron_test::BrowserFixture;

// Script steps that make the fake browser hand back this XML as its result. The tests read the
// values back, for example selectedButton 2 or source "S".
const char kWarehouseResult[] =
    "result <tsWarehouseResult><downloaded>D</downloaded><source>S</source><url>U</url>"
    "<multipleDownload>1</multipleDownload><recentUrl>R</recentUrl></tsWarehouseResult>";
const char kShowroomResult[] =
    "result <showroomResult><downloaded>D</downloaded><url>U</url></showroomResult>";
const char kGeneralResult[] =
    "result <generalResult><selectedButton>2</selectedButton></generalResult>";

}  // namespace

// The five operations a request class may change are the first slots of
// its table, in this order, in the base class and the classes that override
// them; the destructor comes after them.
BOOST_AUTO_TEST_CASE(RequestSlotOrder) {
  using tessaron_test::VirtualTableEntry;
  using Warehouse = Trimble3DWarehouseInput;
  // VirtualTableEntry gives the table slot that a member function occupies. Overrides must sit in
  // the same slot as the base operation.
  const struct {
    std::ptrdiff_t entry;
    std::ptrdiff_t expected;
    const char* name;
  } rows[] = {
      {VirtualTableEntry(&BrowserInput::writeClassData), 0, "writeClassData"},
      {VirtualTableEntry(&BrowserInput::getRootKey), 1, "getRootKey"},
      {VirtualTableEntry(&BrowserInput::needsPipe), 2, "needsPipe"},
      {VirtualTableEntry(&BrowserInput::queryFlag), 3, "queryFlag"},
      {VirtualTableEntry(&BrowserInput::handlePipe), 4, "handlePipe"},
      {VirtualTableEntry(&Warehouse::writeClassData), 0, "3D Warehouse writeClassData"},
      {VirtualTableEntry(&Warehouse::getRootKey), 1, "3D Warehouse getRootKey"},
      {VirtualTableEntry(&Warehouse::needsPipe), 2, "3D Warehouse needsPipe"},
      {VirtualTableEntry(&Warehouse::handlePipe), 4, "3D Warehouse handlePipe"},
      {VirtualTableEntry(&ShowroomInput::needsPipe), 2, "showroom needsPipe"},
      {VirtualTableEntry(&ShowroomInput::handlePipe), 4, "showroom handlePipe"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) { BOOST_TEST(row.entry == row.expected); }
  }
  // Needed because requests are held and deleted through std::unique_ptr<BrowserInput> in
  // OtherClassesTypesAndToolBar.
  static_assert(std::has_virtual_destructor<BrowserInput>::value, "destroyed whole");
}

// Each test gets a fresh BrowserFixture: its own registry store, scratch folder, working folder
// and script.
BOOST_FIXTURE_TEST_SUITE(BrowserRequests, BrowserFixture)

BOOST_AUTO_TEST_CASE(MembersAndRequestFile) {
  // The instance key is appended to the registry root to form hwndRegPath. It is cleared at the
  // end so later tests run without one.
  TypesDll::Registry::setInstanceKey("Instance7");
  // The constructor writes the request file itself; this test never calls generateInputFile before
  // reading it.
  GeneralInput input(L"T\u00e9 <&>", -5, L"https://x/?a=1&b=2", L"", work, true);
  BOOST_TEST(input.type == GeneralType);
  // A new 22-character session ID is made for each object, as the comparison below shows.
  BOOST_TEST(input.sessionID.size() == 22u);
  BOOST_TEST(input.windowWidth == -1);
  BOOST_TEST(input.windowHeight == -1);
  BOOST_TEST(input.showApplicationFrame);
  BOOST_TEST(!input.navToolBar);
  BOOST_TEST(input.hwndRegPath ==
             TypesDll::Registry::GET_REGISTRY_HKEY_ROOTNAMEW(2026) + L"Instance7");
  BOOST_TEST(GeneralInput(L"", 0, L"", L"", work, false).sessionID != input.sessionID);

  const std::wstring request = work + L"\\" + input.sessionID + L"_in.xml";
  const std::wstring result = work + L"\\" + input.sessionID + L"_result.xml";
  BOOST_TEST(input.getInputFileName() == request);
  BOOST_TEST(input.getResultFileName() == result);
  // The second item is the signed window handle; both paths are quoted with
  // their backslashes doubled.
  BOOST_TEST(input.getParamString() == L"7 -5 " + BrowserInput::getWithQuotes(request) + L" " +
                                           BrowserInput::getWithQuotes(result) + L" " +
                                           input.sessionID);
  const std::string regPath = TypesDll::Convert::UTF16ToUTF8(input.hwndRegPath);
  // The file is UTF-8 with XML escaping: é becomes C3 A9, and <&> and the & in the URL are
  // escaped. An empty cache folder is written as a self-closing element, and the type is written
  // as 7, the number also passed first on the command line.
  BOOST_TEST(ReadFileBytes(platform::ToNativePath(request)) ==
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<browserData>\n"
             "   <title>T\xc3\xa9 &lt;&amp;&gt;</title>\n"
             "   <type>7</type>\n"
             "   <hwnd>-5</hwnd>\n"
             "   <cacheFolder/>\n"
             "   <workingFolder>" +
                 TypesDll::Convert::UTF16ToUTF8(work) +
                 "</workingFolder>\n"
                 "   <url>https://x/?a=1&amp;b=2</url>\n"
                 "   <dark>true</dark>\n"
                 "   <sessionID>" +
                 TypesDll::Convert::UTF16ToUTF8(input.sessionID) +
                 "</sessionID>\n"
                 "   <navToolBar>false</navToolBar>\n"
                 "   <windowWidth>-1</windowWidth>\n"
                 "   <windowHeight>-1</windowHeight>\n"
                 "   <showApplicationFrame>true</showApplicationFrame>\n"
                 "   <appUserModelID/>\n"
                 "   <_hwndRegPath>" +
                 regPath +
                 "</_hwndRegPath>\n"
                 "</browserData>\n");
  TypesDll::Registry::setInstanceKey("");
}

BOOST_AUTO_TEST_CASE(QuotingForTheCommandLine) {
  BOOST_TEST(BrowserInput::getWithQuotes(L"") == L"\"\"");
  // Backslashes are doubled so that a trailing one cannot escape the closing quote; an embedded
  // quote becomes \".
  BOOST_TEST(BrowserInput::getWithQuotes(L"C:\\a b\\") == L"\"C:\\\\a b\\\\\"");
  BOOST_TEST(BrowserInput::getWithQuotes(L"a\"b") == L"\"a\\\"b\"");
}

BOOST_AUTO_TEST_CASE(WarehouseRequestAndStartPage) {
  // An empty URL falls back to the default start page. This class turns the navigation toolbar on
  // and uses its own root element.
  Trimble3DWarehouseInput input(L"W", L"", 1, L"", work, false, L"m\u00fc");
  BOOST_TEST(input.type == Trimble3DWarehouseType);
  BOOST_TEST(input.navToolBar);
  BOOST_TEST(input.url == kTrimble3DWarehouseDefaultStartPage);
  const std::string request = ReadFileBytes(platform::ToNativePath(input.generateInputFile()));
  BOOST_TEST(request.find("\n<tsWarehouseBrowserData>\n") != std::string::npos);
  const std::string tail =
      "</_hwndRegPath>\n   <multipleDownloadString>m\xc3\xbc</multipleDownloadString>\n"
      "</tsWarehouseBrowserData>\n";
  BOOST_TEST(request.substr(request.size() - tail.size()) == tail);

  TypesDll::Registry::setRegistryRoot("Software\\Velorin\\Test\\");
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER,
                                                "Software\\Velorin\\Test\\Browser",
                                                "Trimble3DWarehouseStartPage", "https://s/", 0));
  BOOST_TEST(Trimble3DWarehouseInput(L"", L"", 0, L"", work, false, L"").url == L"https://s/");
  BOOST_TEST(Trimble3DWarehouseInput(L"", L"u", 0, L"", work, false, L"").url == L"u");
  TypesDll::Registry::setRegistryRoot("");
}

BOOST_AUTO_TEST_CASE(OtherClassesTypesAndToolBar) {
  struct Row {
    std::unique_ptr<BrowserInput> input;
    BrowserType type;
    bool navToolBar;
  };
  // Of these classes, only the web form turns the toolbar on. All use the "browserData" root and a
  // false queryFlag, and an unlisted type number such as 42 is kept as given.
  Row rows[] = {
      {std::make_unique<WebformInput>(L"", 0, L"", L"", work, false), WebformType, true},
      {std::make_unique<TessaronWarehouseInput>(L"", 0, L"", L"", work, false),
       TessaronWarehouseType, false},
      {std::make_unique<ShowroomInput>(L"", 0, L"", L"", work, false), ShowroomType, false},
      {std::make_unique<AIRenderInput>(L"", 0, L"", L"", work, false), AIRenderType, false},
      {std::make_unique<BrowserInput>(L"", static_cast<BrowserType>(42), 0, L"", work, L"", false),
       static_cast<BrowserType>(42), false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("type " << row.type) {
      BOOST_TEST(row.input->type == row.type);
      BOOST_TEST(row.input->navToolBar == row.navToolBar);
      BOOST_TEST(row.input->getRootKey() == "browserData");
      BOOST_TEST(!row.input->queryFlag());
    }
  }
}

BOOST_AUTO_TEST_CASE(RunsTheBrowserAndProcessesItsResult) {
  // The "record" step makes the fake browser save its arguments, which Args and Started read back.
  Script(std::string("record\n") + kGeneralResult + "\n");
  GeneralInput input(L"t", 0, L"u", L"", work, false);
  GeneralResult result;
  BOOST_TEST(input.callBrowser(result));
  BOOST_TEST(result.selectedButton == 2);
  // What the program received: its own path, then the five items, the
  // paths unquoted with their backslashes still doubled.
  const std::vector<std::string> args = Args();
  // Six arguments: the program's own path, then type, window handle, request path, result path and
  // session ID.
  BOOST_REQUIRE(args.size() == 6u);
  BOOST_TEST(args[1] == "7");
  BOOST_TEST(args[2] == "0");
  std::wstring doubled;
  for (wchar_t c : input.getInputFileName()) doubled += c == L'\\' ? L"\\\\" : std::wstring(1, c);
  BOOST_TEST(TypesDll::Convert::UTF8ToUTF16(args[3]) == doubled);
  BOOST_TEST(TypesDll::Convert::UTF8ToUTF16(args[5]) == input.sessionID);
  // The fake browser also kept a copy of the request it read.
  BOOST_TEST(ReadFileBytes(script + ".request").find("<browserData>") != std::string::npos);
  // Processing deleted both files.
  BOOST_TEST(!Exists(input.getResultFileName()));
  BOOST_TEST(!Exists(work + L"\\" + input.sessionID + L"_in.xml"));
}

BOOST_AUTO_TEST_CASE(QuoteInTheWorkingFolder) {
  // A quote in the working folder is sent escaped as \" and arrives as a plain quote, so argument
  // splitting honours the escape.
  std::filesystem::create_directories(dir.File("wo\"rk"));
  Script(std::string("record\n") + kGeneralResult + "\n");
  GeneralInput input(L"t", 0, L"u", L"", Windows(dir.File("wo\"rk")), false);
  BOOST_TEST(input.getParamString().find(L"wo\\\"rk") != std::wstring::npos);
  GeneralResult result;
  BOOST_TEST(input.callBrowser(result));
  BOOST_TEST(result.selectedButton == 2);
  BOOST_TEST(Args().at(3).find("wo\"rk") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(FailuresGiveFalse) {
  struct Row {
    const char* name;
    std::string steps;
    bool register_program;
    bool working_folder;
  };
  const Row rows[] = {
      {"exit 0 without a result", "record\n", true, true},
      {"a result and exit 1", std::string("record\n") + kGeneralResult + "\nexit 1\n", true, true},
      {"killed by a signal", std::string("record\n") + kGeneralResult + "\ncrash\n", true, true},
      {"no working folder", "record\n", true, false},
      {"no program registered", "record\n", false, true},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      ::unlink((script + ".args").c_str());
      Script(row.steps);
      if (!row.register_program) {
        // Deleting the App Paths key leaves no registered program, so getExecutablePath returns an
        // empty string.
        TypesDll::Registry::DeleteKey(platform::HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths");
        BOOST_TEST(BrowserInput::getExecutablePath().empty());
      }
      // A missing working folder leaves the request file name and parameter string empty, and the
      // browser is never started.
      GeneralInput input(L"", 0, L"", L"", row.working_folder ? work : work + L"\\missing", false);
      GeneralResult result;
      BOOST_TEST(!input.callBrowser(result));
      BOOST_TEST(result.selectedButton == 0);
      if (!row.working_folder) {
        BOOST_TEST(input.getInputFileName().empty());
        BOOST_TEST(input.getParamString().empty());
      }
      // A bad exit, a crash or a missing result still started the browser; only a missing program
      // or working folder prevents the start.
      BOOST_TEST(Started() == (row.register_program && row.working_folder));
    }
  }
}

BOOST_AUTO_TEST_CASE(MultipleResultsOverThePipe) {
  // The browser writes a first result, connects to the pipe and sends "multiple". After the reply
  // it writes a second result whose downloaded path is the working folder, then sends "done" and
  // exits.
  Script(std::string("record\n") + kWarehouseResult +
         "\nconnect\nsend multiple\nexpect\n"
         "result <tsWarehouseResult><downloaded>" +
         work_native +
         "</downloaded><source>S2</source><url>U2</url><multipleDownload>false"
         "</multipleDownload><recentUrl>R2</recentUrl></tsWarehouseResult>\n"
         "send done\nexit 0\n");
  Trimble3DWarehouseInput input(L"W", L"u", 0, L"", work, false, L"");
  // "multiple": true at once, the browser still running, the pipe kept.
  BOOST_TEST(input.executeBrowser());
  BOOST_TEST(static_cast<bool>(input.pipeHandle));
  BOOST_TEST(input.processInfo.valid());
  WarehouseResult first;
  // The first result comes from the file the browser wrote before sending "multiple".
  BOOST_TEST(first.processResult(input));
  BOOST_TEST(first.source == "S");
  BOOST_TEST(first.multipleDownload);

  // Continuing sends "CONTINUE\n" plus a zero byte (10 bytes) and reads the next result. The
  // "done" message ends the exchange, closing the pipe and releasing the process.
  std::unique_ptr<WarehouseResult> second = input.continueBrowserExecution();
  BOOST_TEST(ReadFileBytes(script + ".received") == std::string("CONTINUE\n\0", 10));
  BOOST_TEST(second->source == "S2");
  BOOST_TEST(!second->multipleDownload);
  // The downloaded path names the working folder, which exists.
  BOOST_TEST(second->exists);
  BOOST_TEST(!input.pipeHandle);
  BOOST_TEST(!input.processInfo.valid());
  // Nothing left to continue.
  BOOST_TEST(input.continueBrowserExecution()->source.empty());
}

BOOST_AUTO_TEST_CASE(WhatCountsAsTheLastMessage) {
  struct Row {
    const char* steps;
    bool last;
  };
  // Only the exact text "multiple", with or without a trailing zero byte, keeps the pipe and
  // process. Longer text, another case, an empty message or a hangup all count as the last
  // message.
  const Row rows[] = {
      {"send multiple", false},
      {"sendraw multiple", false},  // no zero byte: the read is the message
      {"send multiplex", true},
      {"send multiple2", true},
      {"send Multiple", true},
      {"send ", true},
      {"hangup", true},  // an empty read
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.steps) {
      // The browser sleeps after sending, so the pipe state reflects the message rather than the
      // browser's exit.
      Script(std::string(kShowroomResult) + "\nconnect\n" + row.steps + "\nsleep 300\nexit 0\n");
      ShowroomInput input(L"", 0, L"", L"", work, false);
      BOOST_TEST(input.executeBrowser());
      BOOST_TEST(!input.pipeHandle == row.last);
      BOOST_TEST(input.processInfo.valid() == !row.last);
    }
  }
}

BOOST_AUTO_TEST_CASE(BrowserEndingBeforeConnecting) {
  // The browser leaves a result and exits without connecting: the run succeeds with no pipe. A
  // bare "exit 3" with no result fails.
  Script(std::string(kShowroomResult) + "\nexit 0\n");
  ShowroomInput input(L"", 0, L"", L"", work, false);
  BOOST_TEST(input.executeBrowser());
  BOOST_TEST(!input.pipeHandle);

  Script("exit 3\n");
  ShowroomInput failing(L"", 0, L"", L"", work, false);
  BOOST_TEST(!failing.executeBrowser());
}

BOOST_AUTO_TEST_CASE(ContinuingIntoAFailingBrowser) {
  // The last message comes with exit code 1: the result is not processed.
  Script(std::string(kShowroomResult) + "\nconnect\nsend multiple\nexpect\nsend done\nexit 1\n");
  ShowroomInput input(L"", 0, L"", L"", work, false);
  BOOST_TEST(input.executeBrowser());
  ShowroomResult result;
  input.continueBrowserExecution(result);
  BOOST_TEST(result.url.empty());
  // The unprocessed result file is left in place, and the process handle is released anyway.
  BOOST_TEST(Exists(input.getResultFileName()));
  BOOST_TEST(!input.processInfo.valid());
}

BOOST_AUTO_TEST_CASE(ContinuingAfterTheBrowserHungUp) {
  // The answer cannot be written (and raises no SIGPIPE): nothing is
  // processed, though the browser ended well.
  Script(std::string(kShowroomResult) + "\nconnect\nsend multiple\nhangup\nexit 0\n");
  ShowroomInput input(L"", 0, L"", L"", work, false);
  BOOST_TEST(input.executeBrowser());
  while (!input.processInfo.HasEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ShowroomResult result;
  input.continueBrowserExecution(result);
  BOOST_TEST(result.url.empty());
  BOOST_TEST(Exists(input.getResultFileName()));
  BOOST_TEST(!input.pipeHandle);
}

BOOST_AUTO_TEST_CASE(BrowserLeftRunningIsReaped) {
  // No result is written, so executeBrowser fails, yet the browser stays connected and keeps
  // reading. It is still running when the object is destroyed.
  Script("connect\nsend multiple\ndrain\nexit 0\n");
  uint32_t pid = 0;
  {
    ShowroomInput input(L"", 0, L"", L"", work, false);
    BOOST_TEST(!input.executeBrowser());  // no result file yet
    pid = input.processInfo.pid();
    BOOST_REQUIRE(pid != 0u);
  }
  // The pipe closed with the object, the browser ended and was reaped.
  BOOST_TEST(tessaron_test::ProcessGone(pid));
}

// At destruction, a session cache folder holding only "Visited Links" is removed whole. When other
// files remain, only "Visited Links" is deleted and the folder is kept.
BOOST_AUTO_TEST_CASE(CacheFolderCleanedUp) {
  const std::wstring cache = Windows(dir.File("cache"));
  std::wstring session;
  {
    GeneralInput input(L"", 0, L"", cache, work, false);
    session = input.sessionID;
    const std::string folder = platform::ToNativePath(cache + L"\\" + session);
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "/Visited Links", "x");
  }
  BOOST_TEST(!std::filesystem::exists(platform::ToNativePath(cache + L"\\" + session)));
  {
    GeneralInput input(L"", 0, L"", cache, work, false);
    session = input.sessionID;
    const std::string folder = platform::ToNativePath(cache + L"\\" + session);
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "/Visited Links", "x");
    WriteFileBytes(folder + "/other", "x");
  }
  const std::string kept = platform::ToNativePath(cache + L"\\" + session);
  BOOST_TEST(std::filesystem::exists(kept + "/other"));
  BOOST_TEST(!std::filesystem::exists(kept + "/Visited Links"));
}

BOOST_AUTO_TEST_CASE(MapsSideFile) {
  // TMPDIR points at a scratch folder so the side file lands where the test can read it.
  std::filesystem::create_directories(dir.File("tmp"));
  ::setenv("TMPDIR", dir.File("tmp").c_str(), 1);
  const std::string side = dir.File("tmp/inputGoogleMaps.txt");
  // First line: the two reals with 15 decimals, then -3 and 4. Then the text with each \n turned
  // into \r\n. Then key;value lines sorted by key (a before b), the ; inside "x;y" written as is.
  const std::string expected =
      "19.500000000000000 -0.125000000000000 -3 4\r\nline\r\ntwo\r\na;x;y\r\nb;2\r\n";
  {
    // The browser finds the file in the temporary folder it is started with.
    Script(std::string("side\n") + kGeneralResult + "\n");
    GoogleMapsBrowserInput input(L"", 0, L"", L"", work, false, static_cast<BrowserType>(9),
                                 {{"b", "2"}, {"a", "x;y"}}, 19.5, -0.125, -3, "line\ntwo", 4u);
    BOOST_TEST(input.type == static_cast<BrowserType>(9));
    BOOST_TEST(input.navToolBar);
    GeneralResult result;
    BOOST_TEST(input.callBrowser(result));
    BOOST_TEST(ReadFileBytes(script + ".side") == expected);
  }
  // The side file stays after the request object is destroyed.
  BOOST_TEST(ReadFileBytes(side) == expected);

  // A link planted under the name is replaced, the file it points to kept.
  WriteFileBytes(dir.File("victim"), "keep");
  std::filesystem::remove(side);
  std::filesystem::create_symlink(dir.File("victim"), side);
  // Constructing the request alone writes the side file. Empty text gives one empty line, and with
  // no pairs nothing follows it.
  GoogleMapsBrowserInput(L"", 0, L"", L"", work, false, WebformType, {}, 0, 0, 0, "", 0);
  BOOST_TEST(ReadFileBytes(dir.File("victim")) == "keep");
  BOOST_TEST(!std::filesystem::is_symlink(side));
  BOOST_TEST(ReadFileBytes(side) == "0.000000000000000 0.000000000000000 0 0\r\n\r\n");
  ::unsetenv("TMPDIR");
}

BOOST_AUTO_TEST_SUITE_END()
