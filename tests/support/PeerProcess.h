// Test peers (web, DNS servers) run as child processes: started without a
// shell, their standard output and error going to one file, and stopped
// with SIGTERM and reaped.
#ifndef TESTS_SUPPORT_PEERPROCESS_H_
#define TESTS_SUPPORT_PEERPROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessaron_test {

// Starts `args` (the program's full path first) with its output and errors
// written to the file `output`. The child's id, or -1 when it cannot start.
pid_t StartPeer(std::vector<std::string> args, const std::string& output);

// Ends a peer started by StartPeer (nothing for an id of -1 or less).
void StopPeer(pid_t pid);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_PEERPROCESS_H_
