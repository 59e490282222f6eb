// What a started test program received: tests start tests/helpers'
// recorder (ARGV_RECORDER_PATH) and read back the arguments and open
// descriptors it recorded. An ArgvRecord points the recorder at a fresh
// scratch folder through TESSARON_ARGV_RECORD for its lifetime.
#ifndef TESTS_SUPPORT_ARGVRECORD_H_
#define TESTS_SUPPORT_ARGVRECORD_H_

#include <string>
#include <vector>

#include "support/Scratch.h"

namespace tessaron_test {

class ArgvRecord {
 public:
  ArgvRecord();
  ~ArgvRecord();
  ArgvRecord(const ArgvRecord&) = delete;
  ArgvRecord& operator=(const ArgvRecord&) = delete;

  // Copies the recorder to `relative_path` below the scratch folder (folders
  // created, made executable) and returns its native path.
  std::string InstallRecorder(const std::string& relative_path) const;

  // Waits up to ten seconds for the recorder's output. False when none came.
  bool Wait(std::vector<std::string>* args, std::string* fds) const;

  // True when the recorder has written its output (no wait).
  bool Recorded() const;

  const ScratchDir& dir() const { return dir_; }

 private:
  ScratchDir dir_;
  std::string base_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_ARGVRECORD_H_
