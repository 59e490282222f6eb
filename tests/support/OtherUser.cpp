/*
 * Sets up the folders and permissions that steps run as another user rely on. OtherUserFolder
 * makes a folder every user may enter, with a private tmp inside. Enter switches a forked child to
 * nobody when root and points TMPDIR at that tmp. ReadOnlyForOtherUser strips write bits for its
 * lifetime and puts the saved modes back afterwards.
 */
#include "support/OtherUser.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>

namespace tessaron_test {

bool RunsAsOtherUser() { return ::geteuid() == 0; }

OtherUserFolder::OtherUserFolder() {
  // /tmp rather than TMPDIR: a user's own temporary folder is often one
  // that others may not enter.
  std::string name = "/tmp/tessaron-other-user-XXXXXX";
  // mkdtemp fills in the X's of the buffer in place and makes the folder with mode 0700; the chmod
  // below then opens it to every user.
  BOOST_REQUIRE_MESSAGE(::mkdtemp(&name[0]) != nullptr, "cannot make a folder below /tmp");
  path_ = name;
  BOOST_REQUIRE(::chmod(path_.c_str(), 0755) == 0);
  const std::string temporary = Temporary();
  BOOST_REQUIRE(::mkdir(temporary.c_str(), 0700) == 0);
  // Only under root does the step become nobody, so only then must nobody own its tmp; otherwise
  // it stays with this user.
  if (RunsAsOtherUser()) BOOST_REQUIRE(::chown(temporary.c_str(), kNobody, kNobodyGroup) == 0);
}

OtherUserFolder::~OtherUserFolder() {
  boost::system::error_code ec;
  boost::filesystem::remove_all(path_, ec);
}

ReadOnlyForOtherUser::ReadOnlyForOtherUser(const std::string& folder, const std::string& file)
    : folder_(folder), file_(file) {
  struct stat status {};
  BOOST_REQUIRE(::stat(folder_.c_str(), &status) == 0);
  // The mask keeps the set-id and sticky bits too, so the destructor restores the full mode.
  folder_mode_ = status.st_mode & 07777;
  BOOST_REQUIRE(::stat(file_.c_str(), &status) == 0);
  file_mode_ = status.st_mode & 07777;
  if (!RunsAsOtherUser()) {
    BOOST_TEST_MESSAGE("not root: the reader is this user, with write bits taken");
  }
  // A constructor that fails never reaches the destructor, so the saved modes are put back here
  // before the requirement stops the test.
  const bool taken = ::chmod(folder_.c_str(), RunsAsOtherUser() ? 0755 : 0555) == 0 &&
                     ::chmod(file_.c_str(), 0444) == 0;
  if (!taken) {
    ::chmod(folder_.c_str(), folder_mode_);
    ::chmod(file_.c_str(), file_mode_);
  }
  BOOST_REQUIRE(taken);
}

ReadOnlyForOtherUser::~ReadOnlyForOtherUser() {
  ::chmod(folder_.c_str(), folder_mode_);
  ::chmod(file_.c_str(), file_mode_);
}

bool OtherUserFolder::Enter() const {
  if (RunsAsOtherUser() &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 || ::setuid(kNobody) != 0)) {
    return false;
  }
  return ::setenv("TMPDIR", Temporary().c_str(), 1) == 0;
}

}  // namespace tessaron_test
