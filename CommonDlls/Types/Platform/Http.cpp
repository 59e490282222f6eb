#include "Types/Platform/internal/Http.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <new>

#include "Types/Base/internal/CarriedException.h"
#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Platform/internal/OutOfMemoryStatus.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace platform {
namespace {

std::mutex& CaFileLock() {
  static std::mutex lock;
  return lock;
}

std::string& CaFile() {
  static std::string path;
  return path;
}

std::string CurrentCaFile() {
  std::lock_guard<std::mutex> hold(CaFileLock());
  return CaFile();
}

// libcurl's global set-up is done before the first transfer; it is left in
// place until the process ends, as other users of libcurl in the process
// may rely on it. One that failed is made again by the next transfer.
bool GlobalInit() {
  static TypesDll::internal::SetUpOnFirstUse<bool> ready;
  return ready.Get([] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    RaiseIfCurlOutOfMemory(code);
    return code == CURLE_OK;
  });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct SinkState {
  const HttpSink* sink = nullptr;
  bool sink_failed = false;
  // What the sink raised, for the transfer's caller.
  TypesDll::internal::CarriedException carried;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<SinkState*>(user);
  const size_t bytes = size * count;
  if (bytes == 0) return 0;
  // No exception may cross libcurl's C frames: what the sink raises stops
  // the transfer and is carried past them.
  bool taken = false;
  if (state->carried.Catch([&] { taken = (*state->sink)(data, bytes); }) && taken) return bytes;
  state->sink_failed = true;
  return 0;  // Anything but `bytes` makes libcurl stop with a write error.
}

// Sets one option of the transfer; false when libcurl refuses it. An
// option that could not be kept for want of memory (libcurl copies texts)
// raises, as the transfer does.
template <typename Value>
bool SetOption(CURL* easy, CURLoption option, Value value) {
  const CURLcode code = curl_easy_setopt(easy, option, value);
  RaiseIfCurlOutOfMemory(code);
  return code == CURLE_OK;
}

// True when `url` starts with `prefix` in any case.
bool StartsWithNoCase(const std::string& url, const char* prefix) {
  return curl_strnequal(url.c_str(), prefix, std::char_traits<char>::length(prefix)) != 0;
}

// True for "http://" and "https://" in any case. libcurl would also guess a
// scheme for a URL without one; such a URL is refused here instead.
bool HasWebScheme(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// The schemes a redirect of `url` may lead to. An https request stays on
// https: a redirect to plain http would send the next request, and receive
// its reply, unencrypted. A plain http request may move on to https.
const char* RedirectProtocols(const std::string& url) {
  return StartsWithNoCase(url, "https://") ? "https" : "http,https";
}

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpSink& sink, bool fail_on_error_status,
                   const HttpTimeouts& timeouts) {
  HttpResult result;
  if (url.find('\0') != std::string::npos) {
    result.error = "the URL holds a zero byte";
    return result;
  }
  if (!HasWebScheme(url)) {
    result.error = "only http and https URLs are fetched";
    return result;
  }
  if (!GlobalInit()) {
    result.error = "the web client cannot be set up";
    return result;
  }
  // Once the global set-up has been made, libcurl fails to make a
  // transfer only for want of memory.
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) throw std::bad_alloc();
  CURL* h = easy.get();
  SinkState state;
  state.sink = &sink;
  char error_text[CURL_ERROR_SIZE] = {};
  const std::string ca_file = CurrentCaFile();
  bool set =
      SetOption(h, CURLOPT_URL, url.c_str()) && SetOption(h, CURLOPT_PROTOCOLS_STR, "http,https") &&
      SetOption(h, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url)) &&
      SetOption(h, CURLOPT_FOLLOWLOCATION, 1L) &&
      SetOption(h, CURLOPT_MAXREDIRS, kHttpMaxRedirects) &&
      SetOption(h, CURLOPT_SSL_VERIFYPEER, 1L) && SetOption(h, CURLOPT_SSL_VERIFYHOST, 2L) &&
      SetOption(h, CURLOPT_CONNECTTIMEOUT, timeouts.connect_seconds) &&
      SetOption(h, CURLOPT_TIMEOUT, timeouts.total_seconds) &&
      SetOption(h, CURLOPT_LOW_SPEED_LIMIT, kHttpLowSpeedBytes) &&
      SetOption(h, CURLOPT_LOW_SPEED_TIME, kHttpLowSpeedSeconds) &&
      // No signals: the transfer may run on any thread of the host.
      SetOption(h, CURLOPT_NOSIGNAL, 1L) &&
      SetOption(h, CURLOPT_FAILONERROR, fail_on_error_status ? 1L : 0L) &&
      SetOption(h, CURLOPT_WRITEFUNCTION, &WriteBody) && SetOption(h, CURLOPT_WRITEDATA, &state) &&
      SetOption(h, CURLOPT_ERRORBUFFER, error_text) &&
      (ca_file.empty() || SetOption(h, CURLOPT_CAINFO, ca_file.c_str()));
  if (!set) {
    result.error = "the web client does not support a required option";
    return result;
  }
  const CURLcode code = curl_easy_perform(h);
  // What the sink raised goes first: it ended the transfer.
  state.carried.RaiseIfAny();
  // A transfer that ran out of memory has not failed as a transfer: the
  // operation that asked for it has.
  RaiseIfCurlOutOfMemory(code);
  long status = 0;
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) result.status = status;
  if (code == CURLE_OK) {
    result.ok = true;
  } else if (state.sink_failed) {
    result.error = "the receiver of the reply failed";
  } else {
    result.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
  }
  return result;
}

HttpResult HttpDownloadToNewFile(const std::string& url, const std::string& native_path) {
  HttpResult result;
  if (native_path.empty() || native_path.find('\0') != std::string::npos) {
    result.error = "no file name";
    return result;
  }
  // An existing name (a link too) is refused before anything is fetched; the
  // final rename, which never replaces, refuses one made meanwhile.
  struct stat existing {};
  bool fetched = false;
  const bool placed =
      ::lstat(native_path.c_str(), &existing) != 0 && errno == ENOENT &&
      ReplaceAtomically(native_path, 0600, false, [&](int fd) {
        result = HttpGet(
            url, [fd](const char* data, std::size_t size) { return WriteAll(fd, data, size); },
            true);
        fetched = result.ok;
        return fetched;
      });
  if (!placed && fetched) {
    result.ok = false;
    result.error = "the file cannot be written";
  } else if (!placed && result.error.empty()) {
    result.error = "the file cannot be created";
  }
  return result;
}

void SetHttpCaFileForTesting(const std::string& native_path) {
  std::lock_guard<std::mutex> hold(CaFileLock());
  CaFile() = native_path;
}

}  // namespace platform
