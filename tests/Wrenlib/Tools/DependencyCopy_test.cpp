/*
 * Tests copyDependentFiles, which looks under a source folder for projects marked by
 * packages.config and a deploy file, reads the deploy folder from that file, and compares each
 * built file's version with the deployed copy, copying the files when asked. The Projects fixture
 * builds one scratch tree with two projects. Each test runs the check through Run in compare-only
 * or copy mode, then inspects the report text and the files left on disk. The last test covers the
 * error signature and the symbols-file filter.
 */
#include "Wrenlib/Tools/DependencyCopy.h"

#include <sys/stat.h>

#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/Convert.h"
#include "Wrenlib/Tools/internal/DependencyCopy.h"
#include "support/PeImage.h"
#include "support/ScratchTree.h"

namespace {

namespace Check = Wrenlib::Check;
using tessaron_test::ImageOfVersion;
using TypesDll::Convert::UTF16ToUTF8;

// A source tree with two projects: A deploys through "bin\Release" (spelled
// "Bin") into a folder that holds older copies; B, with its names in other
// cases, through "bin\x64\Release" into a folder that does not exist yet.
class Projects {
 public:
  Projects() {
    tree.Write("src/ProjA/packages.config", "<packages/>");
    // The deploy text as editors leave it: a final line break, no backslash.
    tree.Write("src/ProjA/.NetAssemblyDeployFile.txt", Utf8(tree.Path("deployA")) + "\r\n");
    tree.Write("src/ProjA/Bin/Release/a.dll", ImageOfVersion(1, 0, 0, 0));
    tree.Write("src/ProjA/Bin/Release/sub/b.exe", ImageOfVersion(3, 1, 0, 0));
    tree.Write("src/ProjA/Bin/Release/same.dll", ImageOfVersion(4, 0, 0, 1));
    tree.Write("src/ProjA/Bin/Release/plain.dll", "no version");
    tree.Write("src/ProjA/Bin/Release/a.pdb", "symbols");
    tree.Write("src/ProjA/Bin/Release/System.Runtime.dll", "framework");
    tree.Write("src/ProjA/Bin/Release/System.Xml.XML", "framework docs");
    tree.Write("src/ProjA/Bin/Release/system.txt", "kept");
    tree.Write("deployA/a.dll", ImageOfVersion(2, 0, 0, 0));
    tree.Write("deployA/same.dll", ImageOfVersion(4, 0, 0, 1));
    tree.Write("deployA/plain.dll", "old text");

    // Project B spells its marker and deploy file names in other cases, so finding it shows that
    // the search ignores case. Its deploy text ends in a backslash, a space, a tab and a newline,
    // all of which the check must trim.
    tree.Write("src/Nested/ProjB/Packages.Config", "<packages/>");
    tree.Write("src/Nested/ProjB/.netassemblydeployfile.txt",
               Utf8(tree.Path("deployB")) + "\\ \t\n");
    tree.Write("src/Nested/ProjB/bin/x64/Release/c.dll", "c");
  }

  static std::string Utf8(const std::wstring& path) { return UTF16ToUTF8(path); }
  std::string Built(const std::string& relative) const { return Utf8(tree.Path(relative)); }

  // The braced pair passes the source folder and the copy flag. The expected flag is what
  // copyDependentFiles must return.
  std::string Run(bool copy, bool expected = true) const {
    std::string report;
    BOOST_TEST(Check::copyDependentFiles({tree.Path("src"), copy}, report) == expected);
    return report;
  }

  tessaron_test::ScratchTree tree;
};

// Each error entry starts on a new line with the signature and one space, so entries can be
// concatenated to form the full report.
const std::string kError = "\n###error### ";

}  // namespace

BOOST_AUTO_TEST_SUITE(DependencyCopy)

BOOST_AUTO_TEST_CASE(CompareOnlyReportsVersionsAndCreatesTheFolder) {
  Projects p;
  const std::string report = p.Run(false);
  // The deployed version first.
  BOOST_TEST(report == kError + "Version missmatch in file " +
                           p.Built("src/ProjA/Bin/Release/a.dll") + " 2.0.0.0 -> 1.0.0.0");
  // Comparing creates B's missing deploy folder but leaves A's files unchanged and creates none of
  // A's subfolders.
  BOOST_TEST(p.tree.Exists("deployB"));
  BOOST_TEST(!p.tree.Exists("deployA/sub"));
  BOOST_TEST(p.tree.Read("deployA/plain.dll") == "old text");
}

// Only a.dll carries an error, because its versions differ; the equal same.dll and the versionless
// plain.dll are copied without a note.
BOOST_AUTO_TEST_CASE(CopyDeploysAllButSymbolsAndFrameworkFiles) {
  Projects p;
  const std::string report = p.Run(true);
  auto copied = [&](const std::string& built, const std::string& deployed) {
    return "\n\t\tcopy " + p.Built(built) + " to " + p.Built(deployed) + "... ok";
  };
  const std::string entries[] = {
      kError + "Version missmatch in file " + p.Built("src/ProjA/Bin/Release/a.dll") +
          " 2.0.0.0 -> 1.0.0.0" + copied("src/ProjA/Bin/Release/a.dll", "deployA/a.dll"),
      copied("src/ProjA/Bin/Release/sub/b.exe", "deployA/sub/b.exe"),
      copied("src/ProjA/Bin/Release/same.dll", "deployA/same.dll"),
      copied("src/ProjA/Bin/Release/plain.dll", "deployA/plain.dll"),
      copied("src/ProjA/Bin/Release/system.txt", "deployA/system.txt"),
      copied("src/Nested/ProjB/bin/x64/Release/c.dll", "deployB/c.dll"),
  };
  // Matching the summed entry lengths against the report size shows that no other text appears,
  // such as lines for the pdb or System files. The find checks on their own leave the order of
  // entries open.
  std::size_t length = 0;
  for (const std::string& entry : entries) {
    BOOST_TEST_CONTEXT(entry) { BOOST_TEST(report.find(entry) != std::string::npos); }
    length += entry.size();
  }
  BOOST_TEST(report.size() == length);

  BOOST_TEST(p.tree.Read("deployA/a.dll") == ImageOfVersion(1, 0, 0, 0));
  BOOST_TEST(p.tree.Read("deployA/sub/b.exe") == ImageOfVersion(3, 1, 0, 0));
  BOOST_TEST(p.tree.Read("deployB/c.dll") == "c");
  for (const char* name : {"a.pdb", "System.Runtime.dll", "System.Xml.XML"}) {
    BOOST_TEST_CONTEXT(name) { BOOST_TEST(!p.tree.Exists(std::string("deployA/") + name)); }
  }
  // Deployed and built now agree.
  BOOST_TEST(p.Run(false).empty());
}

// Making the deployed plain.dll read-only makes the overwrite fail, so the report gains a failure
// entry and the old content stays.
BOOST_AUTO_TEST_CASE(FailedCopyIsReported) {
  Projects p;
  ::chmod(p.tree.Native("deployA/plain.dll").c_str(), 0444);
  const std::string report = p.Run(true);
  BOOST_TEST(report.find(kError + "Copy file failed: from " +
                         p.Built("src/ProjA/Bin/Release/plain.dll") + "to " +
                         p.Built("deployA/plain.dll")) != std::string::npos);
  BOOST_TEST(p.tree.Read("deployA/plain.dll") == "old text");
}

// ProjC has only obj/Release, so the report names the default folder bin\x64\Release, joined with
// backslashes, as missing. The deploy folder is created anyway.
BOOST_AUTO_TEST_CASE(ProjectWithoutBuildFolder) {
  tessaron_test::ScratchTree tree;
  tree.Write("src/ProjC/packages.config", "");
  tree.Write("src/ProjC/.NetAssemblyDeployFile.txt", UTF16ToUTF8(tree.Path("deployC")) + "\\");
  tree.Write("src/ProjC/obj/Release/x.dll", "");
  std::string report;
  BOOST_TEST(Check::copyDependentFiles({tree.Path("src"), true}, report));
  BOOST_TEST(report == kError + "Dll folder not found " +
                           UTF16ToUTF8(tree.Path("src/ProjC") + L"\\bin\\x64\\Release"));
  BOOST_TEST(tree.Exists("deployC"));
}

BOOST_AUTO_TEST_CASE(TreeWithoutProject) {
  tessaron_test::ScratchTree tree;
  // A project without deploy file does not count.
  tree.Write("src/ProjD/packages.config", "");
  tree.Write("src/ProjD/bin/Release/x.dll", "");
  tree.Write("src/ProjE/packages.config.bak", "");
  // The three sources are a tree with no deploy file, a folder that does not exist and an empty
  // path. Each returns false and appends to the earlier report text instead of replacing it.
  for (const std::wstring& source : {tree.Path("src"), tree.Path("nowhere"), std::wstring()}) {
    BOOST_TEST_CONTEXT(UTF16ToUTF8(source)) {
      std::string report = "earlier";
      BOOST_TEST(!Check::copyDependentFiles({source, true}, report));
      BOOST_TEST(report == "earlier" + kError +
                               "packages.config not found in folder: " + UTF16ToUTF8(source));
    }
  }
}

BOOST_AUTO_TEST_CASE(ExcludedFilesAndSignature) {
  BOOST_TEST(Check::getErrorSignature() == "###error###");
  // Only a name ending in ".pdb", in any case, is filtered out; a file named just "pdb" or a
  // folder named "b.pdb" is kept.
  const std::pair<const wchar_t*, bool> rows[] = {
      {L"C:\\b\\a.pdb", false}, {L"C:\\b\\A.PDB", false}, {L"C:\\b\\a.dll", true},
      {L"C:\\b\\pdb", true},    {L"C:\\b.pdb\\a", true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(UTF16ToUTF8(row.first)) {
      BOOST_TEST(Check::isNotPdbFile(row.first) == row.second);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
