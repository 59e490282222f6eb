// File operations when memory runs out: each allocation of a call made to
// fail in turn. The call lets no exception out and gives its failure result
// (false, the count of what it finished, an empty name); a file being
// written keeps its old content or holds the new one whole, and no
// temporary file stays behind.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "support/FailingAllocations.h"
#include "support/MappedDrive.h"
#include "support/OtherFileSystem.h"

using tessaron_test::FailEachAllocation;
using TypesDll::File;

namespace {

namespace fs = boost::filesystem;

// Wide paths, made before any allocation is made to fail (the narrow ones
// are short enough to need no allocation).
const std::wstring kWideA = L"D:\\a.txt";
const std::wstring kWideB = L"D:\\b.txt";
const std::wstring kWidePattern = L"D:\\s\\*.txt";

// The files of a tree by path below its root ("sub/name"), with their
// content; folders show only through the files they hold.
using Files = std::map<std::string, std::string>;

void AddFiles(const std::string& root, const std::string& prefix, Files& files) {
  boost::system::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!fs::is_regular_file(it->symlink_status())) continue;
    const std::string path = it->path().string();
    files[prefix + path.substr(root.size() + 1)] = tessaron_test::ReadFileBytes(path);
  }
}

// The files as one line, "name=content" each, for comparing and printing.
std::string Describe(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += name + "=" + bytes + " ";
  return text;
}

struct Fixture : tessaron_test::MappedDrive {
  tessaron_test::OtherFileSystem other{dir.path()};

  // The files of drive D: and (under "E:/") of drive E:.
  Files State() const {
    Files files;
    AddFiles(dir.path(), "", files);
    if (!other.path.empty()) AddFiles(other.path, "E:/", files);
    return files;
  }
  // Makes the drives hold exactly `files`, and the folder "t" of D:.
  void Reset(const Files& files) const {
    for (const std::string& root : {dir.path(), other.path}) {
      if (root.empty()) continue;
      for (fs::directory_iterator it(root), end; it != end; ++it) fs::remove_all(it->path());
    }
    fs::create_directory(dir.File("t"));
    for (const auto& [name, bytes] : files) {
      const bool there = name.compare(0, 3, "E:/") == 0;
      const std::string path = there ? other.path + "/" + name.substr(3) : dir.File(name);
      fs::create_directories(fs::path(path).parent_path());
      tessaron_test::WriteFileBytes(path, bytes);
    }
  }
};

// One operation: the files before the call and after a call that finished
// (true from `call`). A call that fails leaves the files as they were; with
// `partial` (an operation over a folder tree) it may have finished some
// files, so each file then is as it was before or as it is after, present
// with that content or missing. `more` checks what else the call gives
// back, told whether it finished.
struct Row {
  const char* operation;
  Files before;
  Files after;
  std::function<bool()> call;
  bool partial = false;
  std::function<void(bool finished)> more = [](bool) {};
  std::function<void()> prepare = [] {};
};

}  // namespace

BOOST_FIXTURE_TEST_SUITE(FileOperationsMemory, Fixture)

BOOST_AUTO_TEST_CASE(EveryOperationWhoseAllocationsFail) {
  const Files one = {{"a.txt", "new"}};
  const Files onto = {{"a.txt", "new"}, {"b.txt", "old"}};
  // Names long enough that taking a path apart allocates.
  const Files tree = {
      {"s/a.txt", "new"}, {"s/sub_folder_named_at_length/b.txt", "new"}, {"t/a.txt", "old"}};
  // Texts and callbacks the calls use, made before any allocation fails.
  std::string path;
  std::wstring wide_path;
  std::string name;
  std::wstring wide_name;
  const std::function<bool(const std::string&)> accept = [](const std::string&) { return true; };
  const std::function<bool(const std::wstring&)> wide_accept = [](const std::wstring&) {
    return true;
  };
  const std::function<void(const std::string&)> moved = [](const std::string&) {};
  const auto name_is = [&name](const char* expected) {
    return [&name, expected](bool finished) {
      BOOST_TEST(name == (finished ? std::string(expected) : std::string()));
    };
  };
  const auto wide_name_is = [&wide_name](const wchar_t* expected) {
    return [&wide_name, expected](bool finished) {
      BOOST_TEST((wide_name == (finished ? std::wstring(expected) : std::wstring())));
    };
  };

  std::vector<Row> rows = {
      {"delete_file", one, {}, [] { return File::delete_file("D:\\a.txt"); }},
      {"delete_file, wide", one, {}, [] { return File::delete_file(kWideA); }},
      {"copy_file_with_deadlock_check onto a file",
       onto,
       {{"a.txt", "new"}, {"b.txt", "new"}},
       [] { return File::copy_file_with_deadlock_check("D:\\a.txt", "D:\\b.txt", false, 0); }},
      {"copy_file_with_deadlock_check onto a file with two names",
       {{"a.txt", "new"}, {"b.txt", "old"}, {"c.txt", "old"}},
       {{"a.txt", "new"}, {"b.txt", "new"}, {"c.txt", "new"}},
       [] { return File::copy_file_with_deadlock_check("D:\\a.txt", "D:\\b.txt", false, 0); },
       false,
       [](bool) {},
       [this] {
         ::unlink(dir.File("c.txt").c_str());
         BOOST_REQUIRE_EQUAL(::link(dir.File("b.txt").c_str(), dir.File("c.txt").c_str()), 0);
       }},
      {"copy_file_with_deadlock_check to a new file",
       one,
       {{"a.txt", "new"}, {"b.txt", "new"}},
       [] { return File::copy_file_with_deadlock_check("D:\\a.txt", "D:\\b.txt", true, 0); }},
      {"rename_file",
       onto,
       {{"b.txt", "new"}},
       [] { return File::rename_file("D:\\a.txt", "D:\\b.txt"); }},
      {"rename_file, wide",
       onto,
       {{"b.txt", "new"}},
       [] { return File::rename_file(kWideA, kWideB); }},
      {"unix_rename_file",
       onto,
       {{"b.txt", "new"}},
       [] { return File::unix_rename_file("D:\\a.txt", "b"); }},
      {"unix_rename_file, wide",
       onto,
       {{"b.txt", "new"}},
       [] { return File::unix_rename_file(kWideA, L"b"); }},
      {"makeBackupFileName",
       {},
       {},
       [&] { return (name = File::makeBackupFileName(path)) == "D:\\plan.dw$"; },
       false,
       name_is("D:\\plan.dw$")},
      {"makeBackupFileName, wide",
       {},
       {},
       [&] { return (wide_name = File::makeBackupFileName(wide_path)) == L"D:\\plan.dw$"; },
       false,
       wide_name_is(L"D:\\plan.dw$")},
      {"create_backup_file",
       {{"plan.dwg", "new"}},
       {{"plan.dw$", "new"}},
       [&] { return (name = File::create_backup_file(path)) == "D:\\plan.dw$"; },
       false,
       name_is("D:\\plan.dw$")},
      {"create_backup_file, wide",
       {{"plan.dwg", "new"}},
       {{"plan.dw$", "new"}},
       [&] { return (wide_name = File::create_backup_file(wide_path)) == L"D:\\plan.dw$"; },
       false,
       wide_name_is(L"D:\\plan.dw$")},
      {"create_unique_countered_name",
       {{"plan.dwg", "new"}},
       {{"plan.dwg", "new"}},
       [&] { return File::create_unique_countered_name(path, accept); },
       false,
       [&](bool finished) { BOOST_TEST(path == (finished ? "D:\\plan(1).dwg" : "D:\\plan.dwg")); }},
      {"create_unique_countered_name, wide",
       {{"plan.dwg", "new"}},
       {{"plan.dwg", "new"}},
       [&] { return File::create_unique_countered_name(wide_path, wide_accept); },
       false,
       [&](bool finished) {
         BOOST_TEST((wide_path == (finished ? L"D:\\plan(1).dwg" : L"D:\\plan.dwg")));
       }},
      {"set_file_rights_allow_everyone_all", one, one,
       [] { return File::set_file_rights_allow_everyone_all("D:\\a.txt"); }},
      {"enumerate_files", tree, tree,
       [&] { return File::enumerate_files("D:\\s\\*.txt", accept, true, File::files) == 2; }},
      {"enumerate_files, wide", tree, tree,
       [&] { return File::enumerate_files(kWidePattern, wide_accept, true, File::files) == 2; }},
      {"delete_files",
       tree,
       {{"t/a.txt", "old"}},
       [] { return File::delete_files("D:\\s\\*.txt") == 2; },
       true},
      {"delete_files, wide",
       tree,
       {{"t/a.txt", "old"}},
       [] { return File::delete_files(kWidePattern) == 2; },
       true},
      {"delete_files of names without an extension",
       {{"s/kept_for_its_extension.txt", "new"}, {"s/deleted_without_extension", "new"}},
       {{"s/kept_for_its_extension.txt", "new"}},
       [] { return File::delete_files("D:\\s\\*") == 1; },
       true},
      {"copy_files",
       tree,
       {{"s/a.txt", "new"},
        {"s/sub_folder_named_at_length/b.txt", "new"},
        {"t/a.txt", "new"},
        {"t/sub_folder_named_at_length/b.txt", "new"}},
       [] { return File::copy_files("D:\\s\\*.txt", "D:\\t", false) == 2; },
       true},
      {"move_files",
       tree,
       {{"t/a.txt", "new"}, {"t/b.txt", "new"}},
       [&] { return File::move_files("D:\\s\\*.txt", "D:\\t", moved) == 2; },
       true},
  };
  if (!other.path.empty()) {
    rows.push_back({"rename_file across file systems",
                    {{"a.txt", "new"}, {"E:/a.txt", "old"}},
                    {{"E:/a.txt", "new"}},
                    [] { return File::rename_file("D:\\a.txt", "E:\\a.txt"); }});
  } else {
    BOOST_TEST_MESSAGE("no second file system reachable through /dev/shm: no move across");
  }

  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.operation) {
      FailEachAllocation(
          [&] {
            Reset(row.before);
            row.prepare();
            path = "D:\\plan.dwg";
            wide_path = L"D:\\plan.dwg";
            name.clear();
            wide_name.clear();
          },
          row.call,
          [&](bool finished, bool failed) {
            if (!failed) BOOST_TEST(finished);
            row.more(finished);
            const Files now = State();
            if (finished || !row.partial) {
              BOOST_TEST(Describe(now) == Describe(finished ? row.after : row.before));
              return;
            }
            Files every = row.before;
            every.insert(now.begin(), now.end());
            every.insert(row.after.begin(), row.after.end());
            for (const auto& entry : every) {
              const std::string& file = entry.first;
              const auto state = [&file](const Files& files) {
                const auto found = files.find(file);
                return found == files.end() ? std::string(" missing") : "=" + found->second;
              };
              BOOST_TEST((state(now) == state(row.before) || state(now) == state(row.after)),
                         file << state(now) << " is neither as before nor as after");
            }
          });
    }
  }
}

// A copy of a folder tree that runs out of memory ends there, as at any
// error of its walk: the files it copied are the first ones of the walk and
// its count says how many. Memory running out while a destination folder
// is looked at or made is no folder found missing or refused, after which
// the walk would go on.
BOOST_AUTO_TEST_CASE(CopiesEndWhereMemoryRunsOut) {
  const Files tree = {{"s/first_folder_named_at_length/a.txt", "new"},
                      {"s/second_folder_named_at_length/b.txt", "new"}};
  // The walk's order, which the copies follow, as the targets' names.
  Reset(tree);
  std::vector<std::string> order;
  File::enumerate_files(
      "D:\\s\\*.txt",
      [&order](const std::string& found) {
        std::string target = "t/" + found.substr(5);
        std::replace(target.begin(), target.end(), '\\', '/');
        order.push_back(target);
        return true;
      },
      true, File::files);
  BOOST_REQUIRE_EQUAL(order.size(), 2u);
  std::int32_t count = -1;
  FailEachAllocation([&] { Reset(tree); },
                     [&] {
                       count = File::copy_files("D:\\s\\*.txt", "D:\\t", false);
                       return count == 2;
                     },
                     [&](bool, bool) {
                       const Files now = State();
                       std::size_t copied = 0;
                       while (copied < order.size() && now.count(order[copied]) != 0) ++copied;
                       for (std::size_t later = copied; later < order.size(); ++later) {
                         BOOST_TEST(now.count(order[later]) == 0u,
                                    order[later] << " copied after a failure");
                       }
                       BOOST_TEST(count == static_cast<std::int32_t>(copied));
                     });
}

BOOST_AUTO_TEST_SUITE_END()
