// HTTP and HTTPS transfers through libcurl: the platform layer's one web
// client, in place of the system's URL download functions.
//
// Every transfer
//   - takes only http and https URLs, redirects included: any other scheme
//     (file, ftp, ...) fails before anything is read or written;
//   - follows redirects, at most kHttpMaxRedirects of them; a request for an
//     https URL is never redirected to plain http (the transfer fails with
//     the redirect's status), while an http one may be redirected to https;
//   - verifies the server's TLS certificate chain and host name against the
//     system's certificate store (never switched off);
//   - gives up when no connection is made within kHttpConnectTimeoutSeconds,
//     or when fewer than kHttpLowSpeedBytes bytes a second arrive for
//     kHttpLowSpeedSeconds; there is no limit on the whole transfer, so a
//     large download on a slow but working line completes;
//   - uses the proxies of the environment (http_proxy, no_proxy, ...), as
//     the system's functions use the system's proxy settings.
// A URL holding a zero byte is refused: libcurl would see it cut short.
//
// A transfer that runs out of memory, inside libcurl or in its own work,
// raises std::bad_alloc (a file being downloaded is removed first): it has
// not failed as a transfer, whose failure a caller may act on.
//
// Thread safety: any thread may call; each call uses its own transfer.
#ifndef TYPES_PLATFORM_INTERNAL_HTTP_H_
#define TYPES_PLATFORM_INTERNAL_HTTP_H_

#include <cstddef>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

constexpr long kHttpMaxRedirects = 20;
constexpr long kHttpConnectTimeoutSeconds = 30;
constexpr long kHttpLowSpeedBytes = 1;
constexpr long kHttpLowSpeedSeconds = 60;

// The outcome of one transfer.
struct HttpResult {
  // The whole reply arrived and, where error statuses count as failures,
  // its status is below 400.
  bool ok = false;
  // The status of the last reply (after redirects); 0 when none arrived.
  long status = 0;
  // Why the transfer failed, for diagnostics; empty when `ok`.
  std::string error;
};

// Receives the body in pieces, in order. Returning false stops the
// transfer, which then fails. An exception thrown by the sink stops the
// transfer too, and reaches the caller of the transfer once libcurl has
// returned (a sink that ran out of memory has not failed as a receiver:
// the operation that asked for the body has).
using HttpSink = std::function<bool(const char* data, std::size_t size)>;

// Time limits of one transfer, in seconds. The defaults are those above:
// the connection limit, and no limit on the whole transfer (0).
struct HttpTimeouts {
  long connect_seconds = kHttpConnectTimeoutSeconds;
  long total_seconds = 0;
};

// Fetches `url` with GET and hands its body to `sink`. With
// `fail_on_error_status` a status of 400 or above fails the transfer before
// any of its body reaches the sink; without it such a reply is ok and its
// body is delivered.
TYPES_API HttpResult HttpGet(const std::string& url, const HttpSink& sink,
                             bool fail_on_error_status,
                             const HttpTimeouts& timeouts = HttpTimeouts());

// Fetches `url` (error statuses failing) into a file that this call
// creates at `native_path`: created new, never over an existing name and
// never through a symbolic link, readable and writable by the owner only
// (mode 0600). On success the file holds the whole body; on any failure a
// file this call created is removed again, and a name that existed before
// is left alone.
TYPES_API HttpResult HttpDownloadToNewFile(const std::string& url, const std::string& native_path);

// A certificate bundle (PEM, native path) that transfers trust in place of
// the system's store; empty restores the system's store. For tests that
// serve HTTPS with a certificate authority of their own.
void SetHttpCaFileForTesting(const std::string& native_path);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_HTTP_H_
