/*
 * Stands in for the web service behind the file protocol: its HostCallbacks receives every
 * download and hands it to Serve. Serve answers requests carrying id 16 by decoding the form,
 * recording the decrypted request and replying with the preset record, encrypted under the same
 * session. Other URLs go out through Curl. ScopedRegistryRoot and FileProtocolSurroundings set the
 * registry root and service bases for a test and reset the file protocol at both ends.
 */
#include "support/FileProtocolService.h"

#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Wrenlib/Crypt/Base64.h"
#include "Wrenlib/Crypt/TwoKeyWeb.h"
#include "Wrenlib/Net/Curl.h"
#include "Wrenlib/Net/FileProtocolForm.h"
#include "Wrenlib/Net/Url.h"
#include "Wrenlib/Net/internal/FileProtocolForm.h"

namespace tessaron_test {

namespace Base64 = Wrenlib::Crypt::Base64;
namespace TwoKeyWeb = Wrenlib::Crypt::TwoKeyWeb;

// host_ has already called initialize with its own download callback; this second call supplies
// the serial and build.
FileProtocolService::FileProtocolService(const std::string& serial, std::int32_t build)
    : host_(true, false) {
  host_.ForwardDownloads(
      [this](const std::string& url, std::string& text, bool) { return Serve(url, text); });
  TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, build, "eng",
                                           TypesDll::getDownloadStreamFunction(), nullptr, nullptr,
                                           nullptr, serial));
}

void FileProtocolService::Answer(const std::string& record, bool ok) {
  std::lock_guard<std::mutex> hold(lock_);
  record_ = record;
  ok_ = ok;
}

std::vector<std::string> FileProtocolService::Requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

// Fails with session and request untouched when either level lacks its variable; the decoded
// session is the key for decrypting the request.
bool FileProtocolService::ReadFormUrl(const std::string& url, std::string& session,
                                      std::string& request) {
  std::string param;
  if (!Wrenlib::Net::getVariableFromUrl(url, "param", param)) return false;
  // "param" holds the Base64 of "session=<Base64 of the session>&param=<cipher>".
  const std::string pairs = Base64::decode(param);
  std::string session64;
  std::string cipher;
  if (!Wrenlib::Net::getVariableFromUrl(pairs, "session", session64) ||
      !Wrenlib::Net::getVariableFromUrl(pairs, "param", cipher)) {
    return false;
  }
  session = Base64::decode(session64);
  request = TwoKeyWeb::quick_decode(TwoKeyWeb::getPrivateKey(), session, cipher);
  return true;
}

bool FileProtocolService::Serve(const std::string& url, std::string& text) {
  std::string id;
  if (!Wrenlib::Net::getVariableFromUrl(url, "id", id) || id != "16") {
    return Wrenlib::Net::Curl::downloadToStream(url, text);
  }
  std::string session;
  std::string request;
  // A malformed form is refused without being recorded. A well-formed one is recorded before ok_
  // is checked, so Requests also lists refused calls.
  if (!ReadFormUrl(url, session, request)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  requests_.push_back(request);
  if (!ok_) return false;
  text = "result_ok=" + TwoKeyWeb::quick_encode(TwoKeyWeb::getPrivateKey(), session, record_) +
         "&session=" + Base64::encode(session);
  return true;
}

ScopedRegistryRoot::ScopedRegistryRoot(const std::string& root) {
  TypesDll::Registry::setRegistryRoot(root);
}
// Restores the empty root, not whatever root was set before.
ScopedRegistryRoot::~ScopedRegistryRoot() { TypesDll::Registry::setRegistryRoot(""); }

FileProtocolSurroundings::FileProtocolSurroundings(const std::string& root,
                                                   const std::vector<std::string>& bases,
                                                   const std::string& serial, std::int32_t build)
    : root(root), service(serial, build) {
  services.Set(bases);
  Wrenlib::Net::ServiceDiscovery::detail::ResetFileProtocolForTesting();
}

FileProtocolSurroundings::~FileProtocolSurroundings() {
  Wrenlib::Net::ServiceDiscovery::detail::ResetFileProtocolForTesting();
}

}  // namespace tessaron_test
