// The web service's file-protocol form as the tests play it, behind the
// fake host's download callback (HostCallbacks): a download of a form URL
// (function 16) is answered with the answer record that the test set,
// enciphered under the session that the URL carries, as the service does.
// Every other download goes to Curl::downloadToStream, so notices reach a
// local web server. Also hands TypesDll::initialize the serial text and
// build number given, with the host's download callback.
//
// Threads: the form is answered on the thread that downloads.
#ifndef TESTS_SUPPORT_FILEPROTOCOLSERVICE_H_
#define TESTS_SUPPORT_FILEPROTOCOLSERVICE_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "support/FakeHost.h"
#include "support/ServiceUrls.h"

namespace tessaron_test {

class FileProtocolService {
 public:
  FileProtocolService(const std::string& serial, std::int32_t build);
  FileProtocolService(const FileProtocolService&) = delete;
  FileProtocolService& operator=(const FileProtocolService&) = delete;

  // Form downloads answer "result_ok" with `record`; with `ok` false they
  // fail (no answer).
  void Answer(const std::string& record, bool ok = true);
  // The deciphered requests of the form downloads so far ("pwd=...&build=...").
  std::vector<std::string> Requests() const;

  // The session text and the deciphered request of a form URL; false when
  // the URL carries none.
  static bool ReadFormUrl(const std::string& url, std::string& session, std::string& request);

 private:
  bool Serve(const std::string& url, std::string& text);

  HostCallbacks host_;
  mutable std::mutex lock_;
  std::string record_;
  bool ok_ = false;
  std::vector<std::string> requests_;
};

// The host's registry root, set for the life of the object ("" afterwards).
class ScopedRegistryRoot {
 public:
  explicit ScopedRegistryRoot(const std::string& root);
  ~ScopedRegistryRoot();
  ScopedRegistryRoot(const ScopedRegistryRoot&) = delete;
  ScopedRegistryRoot& operator=(const ScopedRegistryRoot&) = delete;
};

// What the tests of the endpoint's users share: a registry root of their
// own (set before the rest reads below it), the service base URLs, the fake
// service, and no endpoint kept by getFileProtocol at either end. Needs a
// fresh registry store first (TempRegistry, LogCapture).
struct FileProtocolSurroundings {
  FileProtocolSurroundings(const std::string& root, const std::vector<std::string>& bases,
                           const std::string& serial, std::int32_t build);
  ~FileProtocolSurroundings();
  FileProtocolSurroundings(const FileProtocolSurroundings&) = delete;
  FileProtocolSurroundings& operator=(const FileProtocolSurroundings&) = delete;

  ScopedRegistryRoot root;
  ServiceUrls services;
  FileProtocolService service;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FILEPROTOCOLSERVICE_H_
