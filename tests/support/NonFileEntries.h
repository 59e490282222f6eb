// Folder entries that a walk lists as files although they are none: a named
// pipe without a writer, a Unix socket and device nodes. Opening one the
// plain way can wait for ever (a pipe waits for its writer), so tests of
// the code that opens walked entries run that code under a deadline.
#ifndef TESTS_SUPPORT_NONFILEENTRIES_H_
#define TESTS_SUPPORT_NONFILEENTRIES_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaron_test {

// Makes in the native folder `folder` the entries "pipe", "socket",
// "null-link" (a symbolic link to /dev/null, a character device every
// system has) and, where this process may make device nodes, "device" (a
// node of the null device), each name followed by `extension` (say ".def").
// Gives the names made, in that order. A device node needs a privilege
// tests need not have; without it the case says so in the log and goes on
// with the others.
std::vector<std::string> MakeNonFileEntries(const std::string& folder,
                                            const std::string& extension);

// Runs `body` in a child process and gives the text it returned; nothing
// when the child did not end within `seconds` (it is then killed) or ended
// otherwise than by returning. A call that waits for ever then fails the
// test instead of hanging it.
std::optional<std::string> RunWithDeadline(const std::function<std::string()>& body,
                                           int seconds = 20);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_NONFILEENTRIES_H_
