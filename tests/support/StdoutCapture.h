// Standard output of the test's own process, caught for one scope: while
// the object lives, file descriptor 1 writes into a scratch file, and Text()
// gives what was written so far. Descriptor 1 and the C stream stdout are
// restored when it goes away. For in-process tests of code that prints
// with the C library's output; not for threads that print meanwhile.
#ifndef TESTS_SUPPORT_STDOUTCAPTURE_H_
#define TESTS_SUPPORT_STDOUTCAPTURE_H_

#include <string>

#include "support/Scratch.h"

namespace tessaron_test {

class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Everything printed since the capture began (stdout is flushed first).
  std::string Text() const;

 private:
  ScratchDir dir_;
  int saved_ = -1;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_STDOUTCAPTURE_H_
