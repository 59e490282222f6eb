// The OneDrive test and its process-wide caches. The cases run in order in
// this program of their own: each form caches the first root it finds, for
// the life of the process.
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <string>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"
#include "support/FailingAllocations.h"

using TypesDll::File;

BOOST_AUTO_TEST_SUITE(OneDrive)

BOOST_AUTO_TEST_CASE(NarrowRootFromTheVariableIsCached) {
  platform::ResetPathMapper();
  ::setenv("HOME", "/home/tester", 1);
  // A value that does not fit 260 characters with its terminator finds no
  // root, and the profile folder is not asked either; nothing is cached.
  ::setenv("OneDrive", ("C:\\" + std::string(257, 'x')).c_str(), 1);
  BOOST_TEST(!File::is_file_on_one_drive(std::string("C:\\home\\tester\\OneDrive\\a.txt")));
  BOOST_TEST(!File::is_file_on_one_drive("C:\\" + std::string(257, 'x') + "\\a.txt"));
  // A value that fits becomes the root.
  ::setenv("OneDrive", "D:\\Cloud\\OneDrive", 1);
  BOOST_TEST(File::is_file_on_one_drive(std::string("d:\\cloud\\onedrive\\doc.txt")));
  BOOST_TEST(File::is_file_on_one_drive(std::string("D:\\Cloud\\OneDrive")));
  BOOST_TEST(!File::is_file_on_one_drive(std::string("D:\\Cloud\\Other\\doc.txt")));
  BOOST_TEST(!File::is_file_on_one_drive(std::string()));
  // Later changes of the environment are not seen.
  ::setenv("OneDrive", "/elsewhere", 1);
  BOOST_TEST(File::is_file_on_one_drive(std::string("D:\\Cloud\\OneDrive\\x")));
  BOOST_TEST(!File::is_file_on_one_drive(std::string("C:\\elsewhere\\x")));
}

BOOST_AUTO_TEST_CASE(WideRootThatRunsOutOfMemoryIsNotCached) {
  // A call that runs out of memory while it makes the root from the profile
  // folder gives false and caches nothing: a later call makes the root.
  ::unsetenv("OneDrive");
  ::setenv("HOME", "/home/tester", 1);
  const std::wstring path = L"C:\\Home\\Tester\\OneDrive\\f.txt";
  tessaron_test::FailEachAllocation([] {}, [&path] { return File::is_file_on_one_drive(path); },
                                    [](bool found, bool failed) {
                                      if (!failed) BOOST_TEST(found);
                                    });
  BOOST_TEST(File::is_file_on_one_drive(path));
}

BOOST_AUTO_TEST_CASE(WideRootFromTheProfileFolderIsCachedApart) {
  // The wide form has its own cache: without the variable the profile
  // folder's "OneDrive" is its root, in Windows form.
  ::unsetenv("OneDrive");
  ::setenv("HOME", "/home/tester", 1);
  BOOST_TEST(File::is_file_on_one_drive(std::wstring(L"C:\\Home\\Tester\\OneDrive\\f.txt")));
  BOOST_TEST(!File::is_file_on_one_drive(std::wstring(L"D:\\Cloud\\OneDrive\\x")));
  ::setenv("OneDrive", "D:\\Cloud\\OneDrive", 1);
  BOOST_TEST(!File::is_file_on_one_drive(std::wstring(L"D:\\Cloud\\OneDrive\\x")));
  // The narrow cache is unchanged by the wide one.
  BOOST_TEST(!File::is_file_on_one_drive(std::string("C:\\home\\tester\\OneDrive\\f.txt")));
}

BOOST_AUTO_TEST_CASE(TheNetworkTestAsksOneDriveOnlyWithItsFlag) {
  BOOST_TEST(File::is_file_on_network(std::string("D:\\Cloud\\OneDrive\\x"), true));
  BOOST_TEST(!File::is_file_on_network(std::string("D:\\Cloud\\OneDrive\\x"), false));
  BOOST_TEST(File::is_network_path(std::wstring(L"C:\\home\\tester\\OneDrive\\x"), true));
  BOOST_TEST(File("D:\\Cloud\\OneDrive\\x").is_network_path(true));
  BOOST_TEST(!File::is_file_on_network(std::string("C:\\other"), true));
}

BOOST_AUTO_TEST_SUITE_END()
