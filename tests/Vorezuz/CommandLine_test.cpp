// Vorezuz run as a process, as installers and scripts run it: option
// parsing, the job order, and each job's output and exit code over a small
// scratch tree, with a temporary registry store and home folder.
#include <algorithm>
#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>

#include "Types/Base/File.h"
#include "support/EnvVar.h"
#include "support/NonFileEntries.h"
#include "support/ScratchTree.h"
#include "support/TempRegistry.h"
#include "support/VorezuzRun.h"

namespace {

using Run = tessaron_test::VorezuzRun;
using tessaron_test::EnvVar;
using tessaron_test::RunVorezuz;

// Replaces every `from` in `text` by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Bitmap(const std::string& name) { return "<bitmapfile>" + name + "</bitmapfile>"; }

// A scratch tree for every job, the registry store and the home folder in
// it, and no OneDrive variable, so the OneDrive folder is "<home>\OneDrive".
struct Fixture {
  tessaron_test::TempRegistry registry;
  tessaron_test::ScratchTree tree;
  EnvVar home{"HOME", tree.Native("home").c_str()};
  EnvVar oneDrive{"OneDrive", nullptr};

  Fixture() {
    tree.Folder("home/OneDrive/docs");
    tree.Folder("plain");
    // A material referencing one texture it has and two it lacks.
    tree.Write("mat/Wood.mtr", Bitmap("Oak.jpg") + Bitmap("Lost.png") + Bitmap("K\xC5\x91.png"));
    tree.Write("mat/Wood.tex/oak.jpg", "oak");
    tree.Folder("bump");
    // A template whose texture folder lacks its one texture.
    tree.Write("inst/Walls/a.set", Bitmap("Stone.png"));
    tree.Folder("inst/Walls.tex");
    // CRC-32 of "123456789" is 3421780262, its byte sum 477, its size 9.
    tree.Write("crc/a.def", "123456789");
    tree.Write("crc/b.dll", "123456789");
    tree.Write("crc/c.txt", "other");
    tree.Write("crc/plain", "123456789");  // no extension: the empty piece of a list
    // Two default sets in one folder whose name holds a format directive.
    tree.Write("sets/100%d/a.def", "a");
    tree.Write("sets/100%d/b.def", "b");
    // A .NET project with an empty build folder: nothing to report.
    tree.Write("proj/App/packages.config", "");
    tree.Write("proj/App/.NetAssemblyDeployFile.txt", tree.NarrowPath("deploy"));
    tree.Folder("proj/App/bin/Release");
    tree.Write("ids/Resource.h", "#define IDD_ABOUT 100\n#define PMNU_FILE 7\n");
  }

  // `text` with "{s}" as the tree's native path and "{w}" as its Windows
  // form.
  std::string Fill(const std::string& text) const {
    std::string native = tree.Native("");
    native.pop_back();
    return ReplaceAll(ReplaceAll(text, "{s}", native), "{w}", tree.NarrowPath());
  }
};

}  // namespace

BOOST_FIXTURE_TEST_CASE(JobsOutputsAndExitCodes, Fixture) {
  const struct {
    const char* args;
    const char* out;
    int code;  // -1 shows as 255
  } rows[] = {
      // The job order: the first present option wins.
      {"", "", 255},
      {"--help", "", 0},
      {"--help --self_test", "", 0},
      {"--self_test --help", "", 0},
      {"--self_test --dotnet 8", "###ok", 0},
      {"--self", "###ok", 0},  // an unambiguous prefix
      {"--folder 'C:\\x'", "", 255},
      {"--year=2026 --target_folder {s}", "", 255},
      {"--mattesttemplate --mattest --folder {s}/mat --bfolder {s}/bump",
       "Missing textures from materials\n    k\xC5\x91.png\n    lost.png\n", 0},
      {"--process Vorezuz --dotnet 8", "Not installed", 1},
      {"--logfile x --is_one_drive_shared_folder", "-folder param is missing", 1},
      {"--test_dialogsdll --test_dll", "TSDOTNet2Dll.dll inititialization failed!", 1},
      {"--crc txt --templatecrc --folder {s}/crc", "ok: 34217802624779", 0},
      {"--dotnet_assembly_collect --checkduplicatedsets --folder {s}/crc --source_folder {s}/crc",
       "###noerrorfound###", 0},
      {"--resolve_shortpath {s}/none --process vorezuz", "", 0},
      // Parser errors.
      {"--bogus", "exception received: unrecognised option '--bogus'", 255},
      {"--s",
       "exception received: option '--s' is ambiguous and matches '--se', '--self_test', and "
       "'--source_folder'",
       255},
      {"--folder", "exception received: the required argument for option '--folder' is missing",
       255},
      {"--self_test=1", "exception received: option '--self_test' does not take any arguments",
       255},
      // OneDrive: the folder or its nearest existing parent.
      {"--is_one_drive_shared_folder", "-folder param is missing", 1},
      {"--is_one_drive_shared_folder --folder {s}/home/OneDrive/docs", "###shared", 0},
      {"--is_one_drive_shared_folder --folder {s}/home/OneDrive/docs/new/deeper", "###shared", 0},
      {"--is_one_drive_shared_folder --folder '{w}\\home\\OneDrive\\new\\'", "###shared", 0},
      {"--is_one_drive_shared_folder --folder {s}/plain/new", "###no", 1},
      {"--is_one_drive_shared_folder --folder 'Q:\\no\\drive'", "root folder missing", 1},
      {"--is_one_drive_shared_folder --folder 'relative\\not\\here'", "root folder missing", 1},
      // No .NET assembly and no runtime is registered here.
      {"--test_dll", "TSDOTNet2Dll.dll inititialization failed!", 1},
      {"--test_dialogsdll", "TSDOTNETDialogsDll2026.dll inititialization failed!", 1},
      {"--dotnet 8", "Not installed", 1},
      // Texture checks.
      {"--mattest --folder {s}/none --bfolder {s}/bump", "\nThe folder is not valid: {s}/none", 1},
      {"--mattest --folder {s}/mat --bfolder {s}/none", "\nThe bfolder is not valid: {s}/none", 1},
      {"--mattest --folder {s}/mat", "\nThe bfolder is not valid: ", 1},
      {"--mattesttemplate --folder {s}/inst --bfolder {s}/bump",
       "Missing textures from template installation set\n    stone.png\n", 0},
      {"--mattest --folder {s}/crc --bfolder {s}/bump", "", 0},
      // Checksums and default sets.
      {"--templatecrc --folder {s}/none", "\nThe folder is not valid: {s}/none", 1},
      {"--templatecrc --folder {s}/crc", "ok: 34217802624779", 0},
      {"--crc 'dll;exe;' --folder {s}/crc", "ok: 3421780262477934217802624779", 0},
      {"--crc 'dll;exe' --folder {s}/crc", "ok: 34217802624779", 0},
      {"--crc txt --folder {s}/crc", "ok: 36464366405465", 0},
      {"--crc png --folder {s}/crc", "ok: ", 0},
      {"--crc dll --folder {s}/none", "\nThe folder is not valid: {s}/none", 1},
      {"--checkduplicatedsets --folder {s}/none", "\nThe folder is not valid: {s}/none", 1},
      {"--checkduplicatedsets --folder {s}/crc", "###noerrorfound###", 0},
      // The .NET dependency report.
      {"--dotnet_assembly_collect --source_folder {s}/none",
       "\nThe source_folder is not valid: {s}/none", 1},
      {"--dotnet_assembly_collect --source_folder {s}/crc", "###error###", 0},
      {"--dotnet_assembly_collect --source_folder {s}/proj", "###noerrorfound###", 0},
      {"--dotnet_assembly_collect --source_folder {s}/crc --outfile {s}/none/report.txt",
       "failed to save to {s}/none/report.txt", 0},
      // Running processes: this one runs; only "yes" folds case.
      {"--process Vorezuz", "", 1},
      {"--process 'Vore.*'", "", 1},
      {"--process vorezuz", "", 0},
      {"--process vorezuz --ignorecase Yes", "", 0},
      {"--process vorezuz --ignorecase yes", "", 1},
      {"--process '('", "exception received: ", 255},
      // The long form of a path.
      {"--resolve_shortpath {s}/none", "", 1},
      {"--resolve_shortpath {s}/crc --outfile {s}/none/out.txt",
       "failed to save to {s}/none/out.txt", 1},
      // The id maps.
      {"--generate_id_map --infile {s}/none.h", "\nThe input file path is not valid: {s}/none.h",
       1},
      {"--generate_pnmu_map --infile {s}/none.h", "\nThe input file path is not valid: {s}/none.h",
       1},
      {"--generate_id_map --generate_pnmu_map --infile {s}/none.h",
       "\nThe input file path is not valid: {s}/none.h", 1},
      // Bad input: values are echoed byte for byte, never read as formats,
      // and a name that is not UTF-8 does not stop the walk.
      {"--crc dll --folder '{s}/100%n%s'", "\nThe folder is not valid: {s}/100%n%s", 1},
      {"--resolve_shortpath {s}/crc --outfile '{s}/%n%s.txt'", "result saved to {s}/%n%s.txt", 0},
      {"--is_one_drive_shared_folder --folder '{s}/home/OneDrive/K\xF6/x'", "###shared", 0},
  };
  for (const auto& row : rows) {
    const std::string args = Fill(row.args);
    BOOST_TEST_CONTEXT("args: " << args) {
      const Run run = RunVorezuz(args);
      const std::string expected = Fill(row.out);
      if (expected == "exception received: ") {
        BOOST_TEST(run.out.rfind(expected, 0) == 0u, "output: " << run.out);
      } else {
        BOOST_TEST(run.out == expected);
      }
      BOOST_TEST(run.code == row.code);
    }
  }
}

// A report is printed as it is, "%" and all.
BOOST_FIXTURE_TEST_CASE(DuplicateSetsReportPrintedUnchanged, Fixture) {
  const Run run = RunVorezuz(Fill("--checkduplicatedsets --folder {s}/sets"));
  const std::string a = TypesDll::File::to_lower(tree.NarrowPath("sets/100%d/a.def"));
  const std::string b = TypesDll::File::to_lower(tree.NarrowPath("sets/100%d/b.def"));
  // The walk's order decides which file comes first.
  BOOST_TEST((run.out == a + "\n" + b + "\n" || run.out == b + "\n" + a + "\n"),
             "output: " << run.out);
  BOOST_TEST(run.code == 0);
}

// Every job that walks a folder over named pipes, sockets and devices that
// the walk lists as files: none waits for a pipe's writer, the checksums
// report each such entry as a file that cannot be opened.
BOOST_FIXTURE_TEST_CASE(FolderJobsOverEntriesThatAreNoFiles, Fixture) {
  constexpr int kDeadline = 30;
  tree.Write("odd/a.def", "abc");
  std::set<std::string> cannot_open;
  for (const std::string& name : tessaron_test::MakeNonFileEntries(tree.Native("odd"), ".def")) {
    cannot_open.insert("Cannot open file: " + tree.NarrowPath("odd/" + name));
  }
  tree.Write("inst2/Walls/a.set", Bitmap("Stone.png"));
  tree.Folder("inst2/Walls.tex");
  tessaron_test::MakeNonFileEntries(tree.Native("inst2/Walls"), ".set");
  tree.Folder("mat2");
  tessaron_test::MakeNonFileEntries(tree.Native("mat2"), ".mtr");
  tree.Write("proj2/App/packages.config", "");
  tree.Write("proj2/App/.NetAssemblyDeployFile.txt", tree.NarrowPath("deploy2"));
  tree.Folder("proj2/App/bin/Release");
  for (const std::string& name :
       tessaron_test::MakeNonFileEntries(tree.Native("proj2/App/bin/Release"), ".dll")) {
    tree.Write("deploy2/" + name, "");  // a deployed file of that name: versions are compared
  }
  tree.Folder("stamp");
  tessaron_test::MakeNonFileEntries(tree.Native("stamp"), ".rc");

  for (const char* args : {"--templatecrc --folder {s}/odd", "--crc def --folder {s}/odd"}) {
    BOOST_TEST_CONTEXT(args) {
      const Run run = RunVorezuz(Fill(args), std::string(), kDeadline);
      BOOST_TEST(run.code == 0);
      BOOST_REQUIRE(run.out.rfind("ok: ", 0) == 0u);
      // The failures in walk order, then the numbers of "abc".
      std::set<std::string> reported;
      std::size_t at = 4;
      for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
        reported.insert(run.out.substr(at, end - at));
      }
      BOOST_TEST(reported == cannot_open, boost::test_tools::per_element());
      BOOST_TEST(run.out.substr(at) == "8915685782943");
    }
  }
  const struct {
    const char* args;
    const char* out;
    int code;
  } rows[] = {
      {"--mattesttemplate --folder {s}/inst2 --bfolder {s}/bump",
       "Missing textures from template installation set\n    stone.png\n", 0},
      {"--mattest --folder {s}/mat2 --bfolder {s}/bump", "", 0},
      {"--dotnet_assembly_collect --source_folder {s}/proj2", "###noerrorfound###", 0},
      // A pipe or socket cannot be read, so the stamp fails.
      {"--assemblyversion {s}/stamp --year 2026 --build 1", "", 1},
  };
  for (const auto& row : rows) {
    const std::string args = Fill(row.args);
    BOOST_TEST_CONTEXT("args: " << args) {
      const Run run = RunVorezuz(args, std::string(), kDeadline);
      BOOST_TEST(run.out == Fill(row.out));
      BOOST_TEST(run.code == row.code);
    }
  }
  // The duplicate-set check reads names only: every set after the first.
  const Run run = RunVorezuz(Fill("--checkduplicatedsets --folder {s}/odd"), "", kDeadline);
  BOOST_TEST(run.code == 0);
  BOOST_TEST(std::count(run.out.begin(), run.out.end(), '\n') ==
             static_cast<std::ptrdiff_t>(2 * cannot_open.size()));
}

BOOST_FIXTURE_TEST_CASE(ResultFilesOfTheJobs, Fixture) {
  // The dependency report, saved.
  Run run =
      RunVorezuz(Fill("--dotnet_assembly_collect --source_folder {s}/crc --outfile {s}/r.txt"));
  BOOST_TEST(run.out == Fill("result saved to {s}/r.txt"));
  BOOST_TEST(run.code == 0);
  BOOST_TEST(tree.Read("r.txt") == "###error###");

  // The long form of a path: its Windows form, into the default file of the
  // current folder or into --outfile, replacing what was there.
  run = RunVorezuz(Fill("--resolve_shortpath {s}/home/OneDrive"), tree.Native("plain"));
  BOOST_TEST(run.out == "result saved to result_resolve_shortpath.txt");
  BOOST_TEST(run.code == 0);
  BOOST_TEST(tree.Read("plain/result_resolve_shortpath.txt") == tree.NarrowPath("home/OneDrive"));
  tree.Write("short.txt", "a much longer earlier content");
  run = RunVorezuz(Fill("--resolve_shortpath '{w}\\crc\\a.def' --outfile {s}/short.txt"));
  BOOST_TEST(run.out == Fill("result saved to {s}/short.txt"));
  BOOST_TEST(run.code == 0);
  BOOST_TEST(tree.Read("short.txt") == tree.NarrowPath("crc/a.def"));

  // The id maps: the dialog map alone, then both, the menu map last.
  run = RunVorezuz(Fill("--generate_id_map --infile {s}/ids/Resource.h --outfile {s}/idds.csv"));
  BOOST_TEST(run.out == "");
  BOOST_TEST(run.code == 255);
  BOOST_TEST(tree.Read("idds.csv") == "IDD_ABOUT;100\r\n");
  run = RunVorezuz(Fill(
      "--generate_id_map --generate_pnmu_map --infile {s}/ids/Resource.h --outfile {s}/m.csv"));
  BOOST_TEST(run.out == "");
  BOOST_TEST(run.code == 255);
  BOOST_TEST(tree.Read("m.csv") == "PMNU_FILE;7\r\n");
}

// Every option of the table under its full name: a flag takes no value and a
// value option needs one.
BOOST_FIXTURE_TEST_CASE(EveryOptionHasItsKind, Fixture) {
  const char* const flags[] = {"help",
                               "self_test",
                               "mattest",
                               "mattesttemplate",
                               "templatecrc",
                               "test_dll",
                               "test_dialogsdll",
                               "websetuplink",
                               "checkduplicatedsets",
                               "dotnet_assembly_collect",
                               "is_one_drive_shared_folder",
                               "generate_id_map",
                               "generate_pnmu_map"};
  const char* const values[] = {"logfile",
                                "process",
                                "ignorecase",
                                "crc",
                                "folder",
                                "bfolder",
                                "year",
                                "build",
                                "dotnet",
                                "install",
                                "outfile",
                                "infile",
                                "lang",
                                "se",
                                "resolve_shortpath",
                                "download",
                                "checkinstalldir",
                                "assemblyversion",
                                "source_folder",
                                "target_folder"};
  for (const char* name : flags) {
    BOOST_TEST_CONTEXT("flag " << name) {
      const std::string option = std::string("--") + name;
      const Run run = RunVorezuz(option + "=x");
      BOOST_TEST(run.out ==
                 "exception received: option '" + option + "' does not take any arguments");
      BOOST_TEST(run.code == 255);
    }
  }
  for (const char* name : values) {
    BOOST_TEST_CONTEXT("value option " << name) {
      const std::string option = std::string("--") + name;
      const Run run = RunVorezuz(option);
      BOOST_TEST(run.out == "exception received: the required argument for option '" + option +
                                "' is missing");
      BOOST_TEST(run.code == 255);
    }
  }
}
