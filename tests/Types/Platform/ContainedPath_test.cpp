// Paths kept inside a folder: canonical paths with and without following the
// last name, the inside test, and removing a tree that holds links leading
// out of it and files that are read-only.
#include "Types/Platform/internal/ContainedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <string>
#include <vector>

#include "support/Scratch.h"

using platform::LastName;

namespace {

// Uses lstat, so a link counts as present by itself, even when it dangles.
bool Present(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void MakeFolder(const std::string& path) { BOOST_TEST_REQUIRE(::mkdir(path.c_str(), 0755) == 0); }

// Creates link pointing to target. The requirement stops the case if setup fails.
void MakeLink(const std::string& target, const std::string& link) {
  BOOST_TEST_REQUIRE(::symlink(target.c_str(), link.c_str()) == 0);
}

}  // namespace

// A path is inside only when it lies strictly below the folder at a name boundary. So /a/bc is not
// inside /a/b, the folder itself is not inside, an empty folder holds nothing, and / holds
// everything below it.
BOOST_AUTO_TEST_CASE(InsideComparesWholeNames) {
  struct Row {
    const char* folder;
    const char* path;
    bool inside;
  };
  const std::vector<Row> rows = {
      {"/a/b", "/a/b/c", true}, {"/a/b", "/a/b/c/d", true}, {"/a/b", "/a/b", false},
      {"/a/b", "/a/bc", false}, {"/a/b", "/a", false},      {"/", "/x", true},
      {"/", "/", false},        {"", "/x", false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.folder << " " << row.path) {
      BOOST_TEST(platform::IsInside(row.folder, row.path) == row.inside);
    }
  }
}

BOOST_AUTO_TEST_CASE(CanonicalPathsFollowLinksOrKeepTheLastName) {
  tessaron_test::ScratchDir dir;
  std::string root;
  // Expected paths are built from the scratch folder's canonical form, so they compare equal to
  // what CanonicalPath returns.
  BOOST_TEST_REQUIRE(platform::CanonicalPath(dir.path(), LastName::kFollow, &root));
  MakeFolder(dir.File("in"));
  MakeFolder(dir.File("out"));
  tessaron_test::WriteFileBytes(dir.File("out/file"), "x");
  MakeLink(dir.File("out"), dir.File("in/away"));
  MakeLink(dir.File("out/file"), dir.File("in/file"));

  std::string path;
  // kFollow resolves every link, the last name included. kKeep resolves the parents but keeps a
  // linked last name as it is.
  BOOST_TEST(platform::CanonicalPath(dir.File("in/./away/file"), LastName::kFollow, &path));
  BOOST_TEST(path == root + "/out/file");
  BOOST_TEST(platform::CanonicalPath(dir.File("in/file"), LastName::kKeep, &path));
  BOOST_TEST(path == root + "/in/file");
  // away leads to out, so away/.. is the scratch root, and the result is root/in/file.
  BOOST_TEST(platform::CanonicalPath(dir.File("in/away/../in/file"), LastName::kKeep, &path));
  BOOST_TEST(path == root + "/in/file");
  BOOST_TEST(platform::CanonicalPath(dir.File("in/file"), LastName::kFollow, &path));
  BOOST_TEST(path == root + "/out/file");

  // With kKeep, the last name must exist and be a real name: not ".", "..", a trailing slash,
  // empty, or cut by a zero byte.
  for (const std::string& bad : {dir.File("in/missing"), dir.File("in/."), dir.File("in/.."),
                                 dir.File("in/"), std::string(), dir.File("in") + '\0' + "x"}) {
    BOOST_TEST_CONTEXT(bad) { BOOST_TEST(!platform::CanonicalPath(bad, LastName::kKeep, &path)); }
  }
  BOOST_TEST(!platform::CanonicalPath(dir.File("missing"), LastName::kFollow, &path));
}

// Links inside the tree, to folders, to files or dangling, are removed as entries, and their
// targets are kept. A trailing slash on the tree is accepted.
BOOST_AUTO_TEST_CASE(RemovingATreeNeverFollowsItsLinks) {
  tessaron_test::ScratchDir dir;
  MakeFolder(dir.File("outside"));
  tessaron_test::WriteFileBytes(dir.File("outside/precious"), "keep");
  MakeFolder(dir.File("tree"));
  MakeFolder(dir.File("tree/sub"));
  tessaron_test::WriteFileBytes(dir.File("tree/sub/a"), "a");
  MakeLink(dir.File("outside"), dir.File("tree/sub/folder-link"));
  MakeLink(dir.File("outside/precious"), dir.File("tree/file-link"));
  MakeLink(dir.File("nowhere"), dir.File("tree/dangling"));

  BOOST_TEST(platform::RemoveTree(dir.File("tree/")));
  BOOST_TEST(!Present(dir.File("tree")));
  BOOST_TEST(tessaron_test::ReadFileBytes(dir.File("outside/precious")) == "keep");

  // A link given as the tree is removed as a link.
  MakeLink(dir.File("outside"), dir.File("link"));
  BOOST_TEST(platform::RemoveTree(dir.File("link")));
  BOOST_TEST(!Present(dir.File("link")));
  BOOST_TEST(Present(dir.File("outside/precious")));

  // A missing tree counts as removed, but an empty path fails.
  BOOST_TEST(platform::RemoveTree(dir.File("missing")));
  BOOST_TEST(!platform::RemoveTree(""));
}

// RemoveTree reports failure and keeps the read-only file together with the folders above it,
// while still removing the sibling folder.
BOOST_AUTO_TEST_CASE(ReadOnlyFilesStayWithTheirFolders) {
  tessaron_test::ScratchDir dir;
  MakeFolder(dir.File("tree"));
  MakeFolder(dir.File("tree/kept"));
  MakeFolder(dir.File("tree/gone"));
  tessaron_test::WriteFileBytes(dir.File("tree/kept/ro"), "r");
  tessaron_test::WriteFileBytes(dir.File("tree/gone/rw"), "w");
  BOOST_TEST_REQUIRE(::chmod(dir.File("tree/kept/ro").c_str(), 0444) == 0);

  BOOST_TEST(!platform::RemoveTree(dir.File("tree")));
  BOOST_TEST(Present(dir.File("tree/kept/ro")));
  BOOST_TEST(!Present(dir.File("tree/gone")));
}

// t holds kMaxRemoveDepth + 1 nested folders, and removing it fails with t still present. t/d/d
// holds kMaxRemoveDepth - 1 below it and goes completely.
BOOST_AUTO_TEST_CASE(DeepTreesStopAtTheDepthLimit) {
  tessaron_test::ScratchDir dir;
  std::string path = dir.File("t");
  MakeFolder(path);
  // Short names keep the whole path well inside the system's limit.
  for (int i = 0; i <= platform::kMaxRemoveDepth; ++i) {
    path += "/d";
    MakeFolder(path);
  }
  BOOST_TEST(!platform::RemoveTree(dir.File("t")));
  BOOST_TEST(Present(dir.File("t")));
  // One level less below the tree's root, and everything goes.
  BOOST_TEST(platform::RemoveTree(dir.File("t/d/d")));
  BOOST_TEST(!Present(dir.File("t/d/d")));
  BOOST_TEST(Present(dir.File("t/d")));
}
