// Installer packages and command files on the real system: the package
// records and their faults, the package list through the "GetPackages" form
// over the fake host, and command files that delete inside a scratch tree
// (with symbolic links leading out of it), write the registry, download
// from a local web server, start a recording program and show scripted
// message boxes.
#include "Wrenlib/Net/Installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Types/Base/HostTexts.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Types/DotNet/internal/BridgeObjects.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/MessageBox.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/Http.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/Url.h"
#include "support/ArgvRecord.h"
#include "support/FakeBridges.h"
#include "support/FakeHost.h"
#include "support/LocalHttpServer.h"
#include "support/ScratchTree.h"
#include "support/ServiceUrls.h"
#include "support/TempRegistry.h"

using namespace tessaron_test;
using Wrenlib::Net::Installer::Package;
using Wrenlib::Net::Installer::Packages;
using Wrenlib::TML::Stream;
namespace Registry = TypesDll::Registry;
namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;
namespace Base64 = Wrenlib::Crypt::Base64;

namespace {

const char kRoot[] = "Software\\Velorin\\InstallerTest\\";

std::string Fields(const Package& package) {
  return package.identifier + "|" + package.version + "|" + package.description + "|" +
         package.file;
}

std::vector<std::string> Fields(const Packages& packages) {
  std::vector<std::string> all;
  for (const Package& package : packages) all.push_back(Fields(package));
  return all;
}

Package MakePackage(const std::string& id, const std::string& version, const std::string& text,
                    const std::string& file) {
  Package package;
  package.identifier = id;
  package.version = version;
  package.description = text;
  package.file = file;
  return package;
}

}  // namespace

BOOST_AUTO_TEST_CASE(PackageRecordsKeepTheirOrderAndLeaveEmptyFieldsOut) {
  BOOST_TEST(MakePackage("id1", "2.0", "Update", "up.zip").toStream().GetText() ==
             "{ID:3}id1{DS:6}Update{SF:6}up.zip{V:3}2.0");
  BOOST_TEST(MakePackage("id1", "", "", "f").toStream().GetText() == "{ID:3}id1{SF:1}f");

  Packages list;
  list.push_back(MakePackage("a", "1", "", ""));
  list.push_back(Package());
  BOOST_TEST(list.toStream().GetText() == "{P:13}{ID:1}a{V:1}1{P:0}");
  BOOST_TEST(Packages().toStream().GetText() == "");

  Packages read;
  read.push_back(MakePackage("old", "", "", ""));
  BOOST_TEST(read.fromStream(list.toStream()));
  BOOST_TEST(Fields(read) == std::vector<std::string>({"a|1||", "|||"}),
             boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(APackageKeepsItsIdentifierAndVersionUntilTheStreamSetsThem) {
  Package package = MakePackage("keep", "9", "old text", "old.zip");
  BOOST_TEST(package.fromStream(Stream("{X:3}abc{DS:3}new")));
  BOOST_TEST(Fields(package) == "keep|9|new|");

  // A record with only "ID" read into a new package; an unknown key inside
  // is skipped; a later record of a key wins.
  Package fresh;
  BOOST_TEST(fresh.fromStream(Stream("{ID:1}a{ZZ:2}..{ID:1}b")));
  BOOST_TEST(Fields(fresh) == "b|||");
}

BOOST_AUTO_TEST_CASE(FaultyPackageListsReadWhatTheyHold) {
  const std::string good = "{P:13}{ID:1}a{V:1}1{P:7}{ID:1}b";
  struct Row {
    const char* fault;
    std::string text;
    std::vector<std::string> packages;
  };
  const std::vector<Row> rows = {
      {"whole", good, {"a|1||", "b|||"}},
      {"cut in the last value", good.substr(0, good.size() - 1), {"a|1||", "|||"}},
      {"cut in a header", good.substr(0, 15), {"a|||"}},
      {"length longer than the text", "{P:99}{ID:1}a", {"a|||"}},
      {"flipped key", "{Q:13}{ID:1}a{V:1}1{P:7}{ID:1}b", {"b|||"}},
      {"other records around", "{ID:1}x{P:6}{V:1}2{DS:1}y", {"|2||"}},
      {"no P record", "{ID:1}x{V:1}2", {}},
      {"not a stream", "plain text", {}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.fault) {
      Packages packages;
      packages.push_back(Package());
      BOOST_TEST(packages.fromStream(Stream(row.text)));
      BOOST_TEST(Fields(packages) == row.packages, boost::test_tools::per_element());
    }
  }
}

namespace {

// A fresh registry with the host's root set, and the host's set-up record
// without a .NET dialog assembly to wait for.
struct HostRoot {
  HostRoot() {
    Registry::setRegistryRoot(kRoot);
    TypesDll::DotNet::markDotNetResourcesReady();
  }
  ~HostRoot() {
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, "", nullptr, nullptr,
                                             nullptr, nullptr, ""));
    TypesDll::DotNet::detail::ResetDotNetResourcesReady();
    Registry::setRegistryRoot("");
  }

  TempRegistry registry;
};

// The network surroundings with one service URL and the host's download
// callback played by the fake host.
struct LaunchFixture : BridgeCallFixture, HostRoot {
  LaunchFixture() { services.Set({"http://service.test/sw.php?"}); }

  ServiceUrls services;
  HostCallbacks host{true, false};
};

// What the service receives: the plain request, and an answer of `outcome`
// whose value is `value` enciphered under the request's session.
struct Service {
  std::string request;
  std::string function;

  std::string Answer(const std::string& url, const std::string& outcome, const std::string& value) {
    Wrenlib::Net::getVariableFromUrl(url, "id", function);
    std::string param;
    Wrenlib::Net::getVariableFromUrl(url, "param", param);
    std::string sessionB64;
    std::string cipher;
    const std::string pairs = Base64::decode(param);
    Wrenlib::Net::getVariableFromUrl(pairs, "session", sessionB64);
    Wrenlib::Net::getVariableFromUrl(pairs, "param", cipher);
    const std::string session = Base64::decode(sessionB64);
    request = TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), session, cipher);
    return outcome + "=" + TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(), session, value) +
           "&session=" + sessionB64;
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(LaunchReadsThePackagesOfTheAnswer, LaunchFixture) {
  Packages list;
  list.push_back(MakePackage("p1", "1.0", "First", "one.zip"));
  list.push_back(MakePackage("p2", "", "", ""));
  const std::string answer = list.toStream().GetText();
  Service service;
  host.ForwardDownloads([&](const std::string& url, std::string& text, bool) {
    text = service.Answer(url, "result_ok", answer);
    return true;
  });
  Wrenlib::Net::UrlParameters parameters;
  parameters.emplace_back("serial", "S-1");
  parameters.emplace_back("build", 7);

  Packages packages;
  BOOST_TEST(packages.Launch(parameters));
  BOOST_TEST(service.function == "18");
  BOOST_TEST(service.request == "serial=S-1&build=7");
  BOOST_TEST(Fields(packages) == Fields(list), boost::test_tools::per_element());

  // An answer without "P" records empties the list.
  host.ForwardDownloads([&](const std::string& url, std::string& text, bool) {
    text = service.Answer(url, "result_ok", "{ID:1}x");
    return true;
  });
  BOOST_TEST(packages.Launch(parameters));
  BOOST_TEST(packages.empty());
}

BOOST_FIXTURE_TEST_CASE(AFailedLaunchLeavesTheListAsItWas, LaunchFixture) {
  Packages packages;
  packages.push_back(MakePackage("kept", "", "", ""));
  host.ForwardDownloads([](const std::string&, std::string&, bool) { return false; });
  BOOST_TEST(!packages.Launch(Wrenlib::Net::UrlParameters()));
  BOOST_TEST(Fields(packages) == std::vector<std::string>({"kept|||"}),
             boost::test_tools::per_element());

  // An answer that says neither outcome is no answer either.
  host.ForwardDownloads([](const std::string&, std::string& text, bool) {
    text = "{P:6}{ID:1}x";
    return true;
  });
  BOOST_TEST(!packages.Launch(Wrenlib::Net::UrlParameters()));
  BOOST_TEST(packages.size() == 1u);
}

namespace {

// Message boxes that record what they show and answer questions from a
// script (then No), registered while they live.
class ScriptedBoxes : public platform::MessageBoxProvider {
 public:
  ScriptedBoxes() { platform::SetMessageBoxProvider(this); }
  ~ScriptedBoxes() override { platform::SetMessageBoxProvider(nullptr); }
  ScriptedBoxes(const ScriptedBoxes&) = delete;
  ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

  int Show(const std::string& text, const std::string& title) override {
    shown.push_back(title + "|" + text);
    return platform::kMessageBoxOk;
  }
  int Ask(const std::string& text, const std::string& title) override {
    shown.push_back(title + "?" + text);
    const bool yes = asked_ < answers.size() && answers[asked_];
    ++asked_;
    return yes ? platform::kMessageBoxYes : platform::kMessageBoxNo;
  }

  std::vector<bool> answers;
  std::vector<std::string> shown;

 private:
  std::size_t asked_ = 0;
};

std::string DialogText(int id, uint64_t) { return "Caption " + std::to_string(id); }

bool IsLink(const std::string& native) {
  struct stat info {};
  return ::lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A scratch tree holding the command file, the download folder "dl", the
// deletion folder "del" and a folder "outside" beside them; the registry
// root of the test; the host's dialog texts, language and download callback.
struct CommandFileFixture : HostRoot {
  CommandFileFixture() {
    TypesDll::String::StaticFunctions::_fnfromDlg = DialogText;
    tree.Folder("dl");
    tree.Folder("del");
    tree.Folder("outside");
  }
  ~CommandFileFixture() { TypesDll::String::StaticFunctions::_fnfromDlg = nullptr; }

  void SetHost(const std::string& language, TypesDll::DownloadFileFunction download) {
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdRV, 2026, 1, 7, language, nullptr,
                                             std::move(download), nullptr, nullptr, ""));
  }

  bool RunFile(const std::string& text) {
    tree.Write("cmd.txt", text);
    return Packages::ProgressCommand(tree.NarrowPath("cmd.txt"), download, tree.NarrowPath("del"),
                                     downloaded);
  }

  ScratchTree tree;
  std::string download = tree.NarrowPath("dl");
  std::set<std::string> downloaded;
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(AMissingFileFailsAndAnEmptyOneSucceeds, CommandFileFixture) {
  BOOST_TEST(!Packages::ProgressCommand(tree.NarrowPath("missing.txt"), download,
                                        tree.NarrowPath("del"), downloaded));
  BOOST_TEST(RunFile(""));
}

BOOST_FIXTURE_TEST_CASE(DeletionsStayInsideTheDeletionFolder, CommandFileFixture) {
  tree.Write("outside/precious.txt", "keep");
  tree.Write("outside/old.txt", "keep");
  tree.Write("del/Keep/a.txt", "a");
  tree.Write("del/Sub/x.tmp", "x");
  tree.Write("del/Sub/y.txt", "y");
  tree.Write("del/ro.txt", "read-only");
  tree.Write("del/plain.txt", "p");
  BOOST_TEST_REQUIRE(::chmod(tree.Native("del/ro.txt").c_str(), 0444) == 0);
  BOOST_TEST_REQUIRE(
      ::symlink(tree.Native("outside").c_str(), tree.Native("del/Keep/link").c_str()) == 0);
  BOOST_TEST_REQUIRE(
      ::symlink(tree.Native("outside").c_str(), tree.Native("del/linkdir").c_str()) == 0);
  BOOST_TEST_REQUIRE(::symlink(tree.Native("outside/precious.txt").c_str(),
                               tree.Native("del/linkfile").c_str()) == 0);
  BOOST_TEST_REQUIRE(
      ::symlink(tree.Native("del/plain.txt").c_str(), tree.Native("del/inner").c_str()) == 0);

  BOOST_TEST(
      RunFile("delete_folder linkdir\n"
              "delete_file linkfile\n"
              "delete_file linkdir\\precious.txt\n"
              "delete_file linkdir\\*.txt\n"
              "delete_file ..\\outside\\old.txt\n"
              "delete_folder ..\n"
              "delete_folder .\n"
              "delete_file ro.txt\n"
              "delete_file inner\n"
              "delete_folder KEEP\n"
              "delete_file sub\\*.TMP\n"));

  // Nothing outside was touched, and the links leading out are still there.
  BOOST_TEST(tree.Read("outside/precious.txt") == "keep");
  BOOST_TEST(tree.Read("outside/old.txt") == "keep");
  BOOST_TEST(IsLink(tree.Native("del/linkdir")));
  BOOST_TEST(IsLink(tree.Native("del/linkfile")));
  // The deletion folder stays, so does the read-only file.
  BOOST_TEST(tree.Exists("del"));
  BOOST_TEST(tree.Read("del/ro.txt") == "read-only");
  // A link leading inside is deleted itself, not its target.
  BOOST_TEST(!IsLink(tree.Native("del/inner")));
  BOOST_TEST(tree.Read("del/plain.txt") == "p");
  // Names match without case; a folder goes with its link, a pattern takes
  // only its files.
  BOOST_TEST(!tree.Exists("del/Keep"));
  BOOST_TEST(!tree.Exists("del/Sub/x.tmp"));
  BOOST_TEST(tree.Exists("del/Sub/y.txt"));
}

BOOST_FIXTURE_TEST_CASE(ForwardSlashesSeparateNamesAsOnWindows, CommandFileFixture) {
  tree.Write("outside/o.txt", "keep");
  tree.Write("del/Other/q.txt", "q");
  tree.Write("del/Sub/x.tmp", "x");
  tree.Write("del/Sub/y.txt", "y");
  tree.Write("del/Gone/z.txt", "z");
  BOOST_TEST_REQUIRE(
      ::symlink(tree.Native("outside").c_str(), tree.Native("del/linkdir").c_str()) == 0);

  BOOST_TEST(
      RunFile("delete_file other/Q.TXT\n"
              "delete_file sub/*.TMP\n"
              "delete_folder gone/\n"
              "delete_file linkdir/*.txt\n"
              "delete_file linkdir/O.TXT\n"));

  BOOST_TEST(!tree.Exists("del/Other/q.txt"));
  BOOST_TEST(!tree.Exists("del/Sub/x.tmp"));
  BOOST_TEST(tree.Exists("del/Sub/y.txt"));
  BOOST_TEST(!tree.Exists("del/Gone"));
  // A link leading out stays closed with either separator.
  BOOST_TEST(tree.Read("outside/o.txt") == "keep");
}

BOOST_FIXTURE_TEST_CASE(RegistryValuesGoBelowTheHostsRootOnly, CommandFileFixture) {
  const platform::DWORD view = Registry::getRegSamModifier();
  BOOST_TEST(
      RunFile("write_registry Settings \"Value Name\" \"a b\"\n"
              "write_registry Settings Short\n"
              "write_registry ..\\..\\Escape Name v\n"
              "write_registry Debug getServiceURL_testOn 1\n"
              "write_registry Settings Zero a" +
              std::string(1, '\0') + "b\n"));
  BOOST_TEST(Registry::ReadString(platform::HKEY_CURRENT_USER, std::string(kRoot) + "Settings",
                                  "Value Name", nullptr, view, false) == "a b");
  BOOST_TEST(!Registry::ReadStringOptional(platform::HKEY_CURRENT_USER,
                                           std::string(kRoot) + "Settings", "Short", view));
  // A zero byte would cut the value short: nothing is written.
  BOOST_TEST(!Registry::ReadStringOptional(platform::HKEY_CURRENT_USER,
                                           std::string(kRoot) + "Settings", "Zero", view));
  // ".." is a key name like any other.
  BOOST_TEST(Registry::ReadString(platform::HKEY_CURRENT_USER,
                                  std::string(kRoot) + "..\\..\\Escape", "Name", nullptr, view,
                                  false) == "v");
  BOOST_TEST(
      !Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, "Software\\Escape", "Name", view));
  // The debug overrides of the host's root may be set too.
  BOOST_TEST(Registry::ReadString(platform::HKEY_CURRENT_USER, std::string(kRoot) + "Debug",
                                  "getServiceURL_testOn", nullptr, view, false) == "1");

  // Without a root there is nothing to write below.
  Registry::setRegistryRoot("");
  BOOST_TEST(RunFile("write_registry Settings Name v\n"));
  BOOST_TEST(!Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, "Settings", "Name", view));
  BOOST_TEST(
      !Registry::ReadStringOptional(platform::HKEY_CURRENT_USER, "\\Settings", "Name", view));
}

BOOST_FIXTURE_TEST_CASE(MessagesAndQuestionsGoToTheBoxes, CommandFileFixture) {
  // "\xE9" is e acute in the ANSI code page; a zero byte does not cut a
  // message.
  const std::string file =
      "string [3] de;Caf\xE9|en;Coffee\n"
      "message $(3)\\nready\n"
      "ask_for_yes Continue?\n"
      "result_no terminate\n"
      "bubble_message after" +
      std::string(1, '\0') + "zero\n";
  SetHost("DE", nullptr);
  {
    ScriptedBoxes boxes;
    boxes.answers = {true};
    BOOST_TEST(RunFile(file));
    BOOST_TEST(boxes.shown == std::vector<std::string>(
                                  {"Caption 69|Caf\xC3\xA9\nready", "Caption 69?Continue?",
                                   "Caption 69|after" + std::string(1, '\0') + "zero"}),
               boost::test_tools::per_element());
  }
  {
    ScriptedBoxes boxes;
    boxes.answers = {false};
    BOOST_TEST(!RunFile(file));
    BOOST_TEST(boxes.shown.size() == 2u);
  }
  // Without a desktop nothing is shown and the question counts as No.
  BOOST_TEST(!RunFile(file));
}

// Long messages are shown whole, each character as the whole text decodes
// it, also where a character of two bytes could be cut.
BOOST_FIXTURE_TEST_CASE(LongMessagesAreShownAsTheirWholeTextDecodes, CommandFileFixture) {
  struct Restore {
    ~Restore() { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }
  } restore;
  // Characters of two bytes (0x95 0x5C in code page 932), with and without
  // blanks between them, starting at odd and even offsets.
  std::string pairs;
  std::string blanks;
  for (int i = 0; i < 100000; ++i) {
    pairs += "\x95\x5C";
    blanks += i % 1000 == 999 ? " " : "\x95\x5C";
  }
  struct Row {
    int code_page;
    std::string message;
  };
  const Row rows[] = {
      {1252, std::string(150000, '\xE9') + "x"},
      {932, blanks + "z"},
      {932, "a" + blanks + "z"},
      {932, "a " + pairs},
      {932, "a" + pairs},
  };
  SetHost("en", nullptr);
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("code page " << row.code_page << ", " << row.message.size() << " bytes") {
      BOOST_REQUIRE(platform::SetAnsiCodePage(row.code_page));
      const std::wstring wide = platform::AnsiToUtf16(row.message.data(), row.message.size());
      ScriptedBoxes boxes;
      BOOST_TEST(RunFile("message " + row.message));
      BOOST_REQUIRE(boxes.shown.size() == 1u);
      BOOST_TEST(
          (boxes.shown[0] == "Caption 69|" + platform::Utf16ToUtf8(wide.data(), wide.size())));
    }
  }
}

BOOST_FIXTURE_TEST_CASE(DownloadsReachTheHostsCallbackWithPlainNames, CommandFileFixture) {
  LocalHttpServer server;
  WriteFileBytes(server.root() + "/Setup.EXE", "program bytes");
  std::vector<std::string> targets;
  SetHost("en", [&](const std::string& url, const std::string& path) {
    targets.push_back(path);
    return platform::HttpDownloadToNewFile(url, platform::ToNativePath(path)).ok;
  });

  BOOST_TEST(RunFile("download_file " + server.url() + "/Setup.EXE\n" + "download_file " +
                     server.url() + "/..\n" + "download_file " + server.url() + "/missing.exe\n"));
  SetHost("en", nullptr);

  BOOST_TEST(tree.Read("dl/Setup.EXE") == "program bytes");
  BOOST_TEST(
      targets == std::vector<std::string>({download + "\\Setup.EXE", download + "\\missing.exe"}),
      boost::test_tools::per_element());
  // A failed download still counts as one: its result is not looked at.
  BOOST_TEST(downloaded == std::set<std::string>({"missing.exe", "setup.exe"}),
             boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(ProgramsStartFromTheDownloadFolderWithTheirArguments, CommandFileFixture) {
  ArgvRecord record;
  record.InstallRecorder("Program Files/dl/Setup.EXE");
  record.InstallRecorder("Program Files/elsewhere/tool");
  const std::string folder = record.dir().File("Program Files/dl");
  BOOST_TEST_REQUIRE(::symlink(record.dir().File("Program Files/elsewhere/tool").c_str(),
                               (folder + "/out").c_str()) == 0);
  download = platform::FromNativePath(folder);

  // A link leading out of the folder starts nothing.
  BOOST_TEST(RunFile("execute_file out\nexecute_file ..\\elsewhere\\tool\n"));
  BOOST_TEST(!record.Recorded());

  // The folder's blank stays in the program; the name matches without case;
  // the argument is split by the Windows rules, never by a shell.
  BOOST_TEST(RunFile("execute_file setup.exe /S \"a b\" $(HOME);x\n"));
  std::vector<std::string> got;
  std::string fds;
  BOOST_TEST_REQUIRE(record.Recorded());
  BOOST_TEST_REQUIRE(record.Wait(&got, &fds));
  BOOST_TEST_REQUIRE(got.size() == 4u);
  const std::string program = "/Program Files/dl/Setup.EXE";
  BOOST_TEST_REQUIRE(got[0].size() > program.size());
  BOOST_TEST(got[0].substr(got[0].size() - program.size()) == program);
  BOOST_TEST(got[1] == "/S");
  BOOST_TEST(got[2] == "a b");
  BOOST_TEST(got[3] == "$(HOME);x");
}

BOOST_FIXTURE_TEST_CASE(WebPagesOpenInTheDefaultBrowserOnlyForWebAddresses, CommandFileFixture) {
  ServiceUrls services;
  BOOST_TEST(RunFile("open_webpage ftp://host.test/file\nopen_webpage file:///etc/passwd\n"));
  BOOST_TEST(!services.WasOpened());
  BOOST_TEST(RunFile("open_webpage https://host.test/page?a=1&b=2\n"));
  BOOST_TEST(services.Opened() == "https://host.test/page?a=1&b=2");
}
