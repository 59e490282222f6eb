/*
 * Redirects descriptor 1 into a scratch file from construction to destruction, keeping a duplicate
 * of the original descriptor to put back afterwards; Text flushes and rereads the file.
 */
#include "support/StdoutCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cstdio>

namespace tessaron_test {

StdoutCapture::StdoutCapture() {
  // Flushing first keeps output buffered before the capture out of the file.
  std::fflush(stdout);
  saved_ = ::dup(STDOUT_FILENO);
  BOOST_REQUIRE(saved_ >= 0);
  const int file = ::open(dir_.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  BOOST_REQUIRE(file >= 0);
  BOOST_REQUIRE(::dup2(file, STDOUT_FILENO) == STDOUT_FILENO);
  ::close(file);
}

StdoutCapture::~StdoutCapture() {
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
}

std::string StdoutCapture::Text() const {
  std::fflush(stdout);
  return ReadFileBytes(dir_.File("stdout"));
}

}  // namespace tessaron_test
