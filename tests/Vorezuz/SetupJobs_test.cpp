// The setup jobs of Vorezuz: the setup-log path and its log, the
// installation-folder check and the version stamping of a source tree, with
// the result values they leave in the registry on every way out.
#include "Vorezuz/SetupJobs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types/Base/Registry.h"
#include "support/ScratchTree.h"
#include "support/TempRegistry.h"
#include "support/VorezuzRun.h"

using tessaron_test::ScratchTree;
using tessaron_test::TempRegistry;
using tessaron_test::Utf16Bytes;
using vorezuz::Parameters;

namespace {

const platform::HKEY kUser = platform::HKEY_CURRENT_USER;

struct Fixture {
  TempRegistry registry;
  ScratchTree tree;
};

// The two result values under the key of `year`, empty when not written.
struct SetupValues {
  std::optional<int32_t> result;
  std::optional<std::string> error;
};

SetupValues ReadSetupValues(const std::string& year) {
  const std::string key = vorezuz::SetupKey(year);
  return {TypesDll::Registry::ReadValueOptional<int32_t>(kUser, key, "SetupResult"),
          TypesDll::Registry::ReadStringOptional(kUser, key, "SetupResultError")};
}

void RequireValues(const std::string& year, int32_t result, const std::string& error) {
  const SetupValues values = ReadSetupValues(year);
  BOOST_TEST(values.result.value_or(-1) == result);
  BOOST_TEST(values.error.value_or("<absent>") == error);
}

// The recorded setup-log path, empty when there is none.
std::optional<std::string> SetupLogFile() {
  return TypesDll::Registry::ReadStringOptional(kUser, "Software\\Velorin\\Setup\\2026",
                                                "SetupLogFile");
}

Parameters Stamp(const std::string& year, const std::string& build, const std::string& se = "") {
  Parameters params;
  params.year = year;
  params.build = build;
  params.se = se;
  return params;
}

// Small sources with a block for the rv edition and one for the others.
const char kAssemblyInfo[] =
    "#if RV_EDITION_NEVER\r\n#elif RV_EDITION\r\n[assembly: AssemblyVersion(\"1.0\")]\r\n"
    "[assembly: AssemblyFileVersion(\"1.0\")]\r\n#else\r\n[assembly: AssemblyVersion(\"1.0\")]\r\n"
    "[assembly: AssemblyFileVersion(\"1.0\")]\r\n#endif\r\n";
const char kAssemblyInfoRv[] =
    "#if RV_EDITION_NEVER\r\n#elif RV_EDITION\r\n[assembly: AssemblyVersion(\"2026.2.1.237\")]\r\n"
    "[assembly: AssemblyFileVersion(\"2026.2.1.237\")]\r\n#else\r\n[assembly: "
    "AssemblyVersion(\"1.0\")]\r\n[assembly: AssemblyFileVersion(\"1.0\")]\r\n#endif\r\n";
const char kAssemblyInfoLf[] =
    "#elif RV_EDITION\n[assembly: AssemblyVersion(\"1.0\")]\n"
    "[assembly: AssemblyFileVersion(\"1.0\")]\n#endif\n";
const char kAssemblyInfoLfRv[] =
    "#elif RV_EDITION\n[assembly: AssemblyVersion(\"2026.2.1.237\")]\n"
    "[assembly: AssemblyFileVersion(\"2026.2.1.237\")]\n#endif\n";

std::wstring ResourceScript(const std::wstring& version, const std::wstring& eol = L"\r\n") {
  return L"\xFEFF#include \"resource.h\"" + eol + L"#elif RV_EDITION" + eol +
         L"#define TYPES_LOCAL_VERSION" + version + eol + L"#endif" + eol +
         L"VS_VERSION_INFO VERSIONINFO" + eol;
}
// A file that the walks find but that cannot be read: a link to nothing.
void DanglingLink(const ScratchTree& tree, const std::string& folder, const std::string& name) {
  tree.Folder(folder);
  BOOST_REQUIRE(::symlink("nowhere", tree.Native(folder + "/" + name).c_str()) == 0);
}

const wchar_t kOldVersion[] = L" \"2025.2.1.100\"";
const wchar_t kNewVersion[] = L"\t\"2026.2.1.237\"";

}  // namespace

BOOST_FIXTURE_TEST_CASE(LogFileJobAndSetupLog, Fixture) {
  // Nothing recorded: nothing to append to.
  vorezuz::LogSetupError("lost");
  BOOST_TEST(vorezuz::RunLogFile("") == 1);
  BOOST_TEST(!SetupLogFile().has_value());

  // A native path is recorded in the Windows form.
  BOOST_TEST(vorezuz::RunLogFile(tree.Native("setup.log")) == 0);
  BOOST_TEST(SetupLogFile().value_or("<absent>") == tree.NarrowPath("setup.log"));
  vorezuz::LogSetupError("first failure");
  vorezuz::LogSetupError("");
  vorezuz::LogSetupError("second failure");
  // Two entries of the text log, each ending with its message.
  const std::string log = tree.Read("setup.log");
  const std::size_t first = log.find("first failure\r\n");
  BOOST_TEST_REQUIRE(first != std::string::npos);
  BOOST_TEST(log.find('\n') == first + 14);
  const std::string second = log.substr(first + 15);
  BOOST_TEST(second.find('\n') == second.size() - 1);
  BOOST_TEST(second.find("second failure\r\n") == second.size() - 16);

  // As a process: the empty value is reported and changes nothing; the log
  // key keeps the product year whatever --year says.
  tessaron_test::VorezuzRun run =
      tessaron_test::RunVorezuz("--logfile '' --year 2030", tree.Native(""));
  BOOST_TEST(run.out == "\nLog file is missing!");
  BOOST_TEST(run.code == 1);
  BOOST_TEST(SetupLogFile().value_or("<absent>") == tree.NarrowPath("setup.log"));
  run = tessaron_test::RunVorezuz("--logfile other.log --year 2030", tree.Native(""));
  BOOST_TEST(run.out == "");
  BOOST_TEST(run.code == 0);
  BOOST_TEST(SetupLogFile().value_or("<absent>") == "other.log");
  BOOST_TEST(
      !TypesDll::Registry::ReadStringOptional(kUser, vorezuz::SetupKey("2030"), "SetupLogFile"));
}

BOOST_FIXTURE_TEST_CASE(ResultValuesKindsAndKey, Fixture) {
  // A missing folder passes; the year is taken into the key as it is.
  Parameters params = Stamp("2026\\beta", "");
  BOOST_TEST(vorezuz::RunCheckInstallDir(tree.NarrowPath("missing"), params) == 0);
  RequireValues("2026\\beta", 1, "");
  const tessaron_test::RawValue raw =
      tessaron_test::ReadRaw(kUser, L"Software\\Velorin\\Setup\\2026\\beta", L"SetupResult");
  BOOST_TEST(raw.type == platform::REG_DWORD);
  BOOST_TEST(raw.bytes == std::string("\x01\x00\x00\x00", 4));

  // Without --year the values go to the key "Setup\" itself.
  tree.Write("src/AssemblyInfo.cs", kAssemblyInfo);
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("src"), Stamp("", "237")) == 1);
  RequireValues("", 0, "missing year");
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("src"), Stamp("2026", "")) == 1);
  RequireValues("2026", 0, "missing build");
  BOOST_TEST(tree.Read("src/AssemblyInfo.cs") == kAssemblyInfo);

  // The next run for the same year overwrites both values.
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("src"), Stamp("2026", "237", "rv")) == 0);
  RequireValues("2026", 1, "");
}

BOOST_FIXTURE_TEST_CASE(InstallationFolderRules, Fixture) {
  const struct {
    std::vector<std::string> files;
    const char* year;
    const char* se;
    int code;
    const char* message;
  } rows[] = {
      {{"tessaronqz2026_rv.bin"}, "2026", "rv", 0, ""},
      {{"tessaronqz2026_rv.bin", "tessaronqz2026.bin"}, "2026", "rv", 1, "another_se_msg"},
      {{"tessaronqz2026_rv.bin", "tessaronqz2025_rv.bin"}, "2026", "rv", 1, "another_year_msg"},
      // Other names, other extensions and sub-folders are not looked at.
      {{"tessaronqz2026_rv.bin", "setup2025.bin", "tessaronqz2025_rv.dat",
        "sub/tessaronqz2025.bin"},
       "2026",
       "rv",
       0,
       ""},
      // Names and the edition compare in lower case.
      {{"TessaronQZ2026_RV.BIN"}, "2026", "Rv", 0, ""},
      {{"tessaronqz2026.bin"}, "2026", "", 0, ""},
      {{"tessaronqz2026_rv.bin"}, "2026", "", 1, "another_se_msg"},
  };
  int folder = 0;
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("row " << folder) {
      const std::string name = "set" + std::to_string(folder++);
      for (const std::string& file : row.files) tree.Write(name + "/" + file, "data");
      const Parameters params = Stamp(row.year, "", row.se);
      BOOST_TEST(vorezuz::RunCheckInstallDir(tree.NarrowPath(name), params) == row.code);
      RequireValues(row.year, row.code == 0 ? 1 : 0, row.message);
    }
  }
  // A native folder path with a trailing separator, run as a process.
  const tessaron_test::VorezuzRun run = tessaron_test::RunVorezuz(
      "--checkinstalldir '" + tree.Native("set1/") + "' --year 2026 --se rv");
  BOOST_TEST(run.out == "");
  BOOST_TEST(run.code == 1);
  RequireValues("2026", 0, "another_se_msg");
}

BOOST_FIXTURE_TEST_CASE(StampsTheSourceTree, Fixture) {
  const std::string odd = Utf16Bytes(ResourceScript(kOldVersion)) + "Z";
  const std::string plain = Utf16Bytes(L"#elif RV_EDITION\n#define TYPES_LOCAL_VERSION 1\n");
  const std::string narrow = "#elif RV_EDITION\r\n#define TYPES_LOCAL_VERSION 1\r\nVS_VERSION_INFO";
  tree.Write("App/Properties/AssemblyInfo.cs", kAssemblyInfo);
  tree.Write("Lib/assemblyinfo.shared.cs", kAssemblyInfoLf);
  tree.Write("Lib/Other.cs", kAssemblyInfo);
  tree.Write("App/app.rc", Utf16Bytes(ResourceScript(kOldVersion)));
  tree.Write("App/res/odd.rc", odd);
  tree.Write("App/strings.rc", plain);  // no version resource
  tree.Write("App/narrow.rc", narrow);  // not UTF-16: no version resource
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath(), Stamp("2026", "237", "RV")) == 0);
  RequireValues("2026", 1, "");
  BOOST_TEST(tree.Read("App/Properties/AssemblyInfo.cs") == kAssemblyInfoRv);
  BOOST_TEST(tree.Read("Lib/assemblyinfo.shared.cs") == kAssemblyInfoLfRv);
  BOOST_TEST(tree.Read("Lib/Other.cs") == kAssemblyInfo);
  BOOST_TEST(tree.Read("App/app.rc") == Utf16Bytes(ResourceScript(kNewVersion)));
  // An odd last byte, no whole UTF-16 unit, stays at the end.
  BOOST_TEST(tree.Read("App/res/odd.rc") == Utf16Bytes(ResourceScript(kNewVersion)) + "Z");
  BOOST_TEST(tree.Read("App/strings.rc") == plain);
  BOOST_TEST(tree.Read("App/narrow.rc") == narrow);
}

BOOST_FIXTURE_TEST_CASE(FailingFilesStopTheirWalk, Fixture) {
  // A read-only AssemblyInfo is refused (also for root); the resource walk
  // still runs.
  tree.Write("a/AssemblyInfo.cs", kAssemblyInfo);
  tree.Write("a/app.rc", Utf16Bytes(ResourceScript(kOldVersion)));
  BOOST_REQUIRE(::chmod(tree.Native("a/AssemblyInfo.cs").c_str(), 0444) == 0);
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("a"), Stamp("2026", "237", "rv")) == 1);
  RequireValues("2026", 0, "cannot save file: " + tree.NarrowPath("a/AssemblyInfo.cs"));
  BOOST_TEST(tree.Read("a/AssemblyInfo.cs") == kAssemblyInfo);
  BOOST_TEST(tree.Read("a/app.rc") == Utf16Bytes(ResourceScript(kNewVersion)));

  // A failed stamp gives its own message; the resource walk's failure then
  // replaces it.
  tree.Write("b/AssemblyInfo.cs", "#elif RV_EDITION\n[assembly: AssemblyFileVersion(\"1\")]\n#");
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("b"), Stamp("2026", "237", "rv")) == 1);
  RequireValues("2026", 0, "keyword: AssemblyVersion not found");
  tree.Write("b/lf.rc", Utf16Bytes(ResourceScript(kOldVersion, L"\n")));
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("b"), Stamp("2026", "237", "rv")) == 1);
  RequireValues("2026", 0, "\n: close not found");
  BOOST_TEST(tree.Read("b/lf.rc") == Utf16Bytes(ResourceScript(kOldVersion, L"\n")));

  // A file that cannot be read.
  DanglingLink(tree, "c", "AssemblyInfo.cs");
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("c"), Stamp("2026", "237")) == 1);
  RequireValues("2026", 0, "cannot open file: " + tree.NarrowPath("c/AssemblyInfo.cs"));
}

BOOST_FIXTURE_TEST_CASE(BadNumbersThrowOnlyWhenAFileIsStamped, Fixture) {
  // No file to stamp: the numbers are never converted.
  tree.Write("none/Other.cs", kAssemblyInfo);
  tree.Write("none/strings.rc", Utf16Bytes(L"STRINGTABLE"));
  BOOST_TEST(vorezuz::RunAssemblyVersion(tree.NarrowPath("none"), Stamp("year", "build")) == 0);
  RequireValues("year", 1, "");

  const struct {
    const char* year;
    const char* build;
    const char* what;
  } rows[] = {
      {"2026", "abc", "invalid stoi argument"},
      {"x2026", "237", "invalid stoi argument"},
      {"2026", "99999999999", "stoi argument out of range"},
  };
  tree.Write("one/AssemblyInfo.cs", kAssemblyInfo);
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("year " << row.year << " build " << row.build) {
      std::string what;
      try {
        vorezuz::RunAssemblyVersion(tree.NarrowPath("one"), Stamp(row.year, row.build, "rv"));
      } catch (const std::exception& e) {
        what = e.what();
      }
      BOOST_TEST(what == row.what);
      // The values are written on the way out, with the state reached.
      RequireValues(row.year, 1, "");
      BOOST_TEST(tree.Read("one/AssemblyInfo.cs") == kAssemblyInfo);
    }
  }

  // A failure before the exception stays in the values.
  DanglingLink(tree, "one/sub", "AssemblyInfo.cs");
  ::unlink(tree.Native("one/AssemblyInfo.cs").c_str());
  tree.Write("one/app.rc", Utf16Bytes(ResourceScript(kOldVersion)));
  BOOST_CHECK_THROW(
      vorezuz::RunAssemblyVersion(tree.NarrowPath("one"), Stamp("2026", "build", "rv")),
      std::invalid_argument);
  RequireValues("2026", 0, "cannot open file: " + tree.NarrowPath("one/sub/AssemblyInfo.cs"));

  // As a process: the exception path prints the text and exits with -1,
  // and the values are written over the earlier ones.
  BOOST_TEST(::unlink(tree.Native("one/sub/AssemblyInfo.cs").c_str()) == 0);
  const tessaron_test::VorezuzRun run = tessaron_test::RunVorezuz(
      "--assemblyversion '" + tree.Native("one") + "' --year 2026 --build abc --se rv");
  BOOST_TEST(run.out == "exception received: invalid stoi argument");
  BOOST_TEST(run.code == 255);
  RequireValues("2026", 1, "");
  BOOST_TEST(tree.Read("one/app.rc") == Utf16Bytes(ResourceScript(kOldVersion)));
}
