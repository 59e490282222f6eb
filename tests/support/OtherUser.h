// Steps that a test runs as another user, in a forked child: when the test
// runs as root, the child becomes user "nobody"; for anyone else it stays
// the same user (a test then takes write bits away to show what it checks,
// and says so).
//
// What such a step must reach lies in an OtherUserFolder: a fresh folder
// below the system's temporary folder, which every user may enter. Neither
// the test's scratch folder (below the build folder, which may lie in a
// home folder only its owner may enter) nor the caller's TMPDIR (which may
// be a folder only its owner may write) will do.
#ifndef TESTS_SUPPORT_OTHERUSER_H_
#define TESTS_SUPPORT_OTHERUSER_H_

#include <sys/types.h>

#include <string>

namespace tessaron_test {

// The user and group ids of "nobody".
constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodyGroup = 65534;

// True when steps run as another user: this process is root.
bool RunsAsOtherUser();

class OtherUserFolder {
 public:
  // Makes the folder (the test fails when it cannot): every user may enter
  // and read it, only this user may write it. Inside, "tmp" is the step's
  // own temporary folder, which only the step's user may enter and write.
  OtherUserFolder();
  // Removes the folder and all it holds.
  ~OtherUserFolder();
  OtherUserFolder(const OtherUserFolder&) = delete;
  OtherUserFolder& operator=(const OtherUserFolder&) = delete;

  // The native path of the folder, without a trailing "/".
  const std::string& path() const { return path_; }
  // The native path of the step's temporary folder.
  std::string Temporary() const { return path_ + "/tmp"; }

  // For the forked child, before the step: becomes user nobody (without
  // the caller's supplementary groups) when RunsAsOtherUser(), and points
  // TMPDIR at Temporary(). False when the user cannot be changed.
  bool Enter() const;

 private:
  std::string path_;
};

// A store's folder and file that the other user's steps may read but not
// write, while the object lives: the file loses its write bits; the folder
// keeps the mode 0755 under root (another user cannot write it then) and
// loses its write bits otherwise, which the test is told. Both get their
// modes back when the object goes, however the test goes on.
class ReadOnlyForOtherUser {
 public:
  ReadOnlyForOtherUser(const std::string& folder, const std::string& file);
  ~ReadOnlyForOtherUser();
  ReadOnlyForOtherUser(const ReadOnlyForOtherUser&) = delete;
  ReadOnlyForOtherUser& operator=(const ReadOnlyForOtherUser&) = delete;

 private:
  std::string folder_;
  std::string file_;
  mode_t folder_mode_ = 0;
  mode_t file_mode_ = 0;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_OTHERUSER_H_
