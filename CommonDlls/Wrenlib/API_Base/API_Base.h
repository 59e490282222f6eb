// The JSON command API: the host passes a request text naming a command and
// carrying its input and receives a reply text.
//
// Request: a JSON object with "cmd" (the command name, matched byte for byte)
// and "payload" (the command's input); other keys are ignored. Commands:
// "GetViewGraph", "GetViews", "ExecuteQuery" and "OpenProject", each carried
// out by the host's API::ITessaronAPI.
//
// Reply: a compact UTF-8 JSON object with its keys in ascending byte order:
// "cmd" (empty unless both request keys were read), "error" (only when not
// empty), "ok", and "payload" (only after success).
//
// Every request gets a reply: malformed JSON, wrong types, unknown commands,
// nesting deeper than kMaxRequestDepth, a missing host interface and every
// standard exception of the host come back as "ok" false with the exception's
// text as "error". Exceptions that do not derive from std::exception pass
// through to the caller without a reply. Text in the reply that is not valid
// UTF-8 (from the host) is written with U+FFFD in place of the bad bytes.
//
// Threads: any thread may call HandleApiRequest, also concurrently (the
// command table is built once, on the first call, under a once-guard). The
// host sets its interface with SetAPI before it sends requests; requests read
// the interface anew for every command.
#ifndef API_BASE_API_BASE_H_
#define API_BASE_API_BASE_H_

#include <cstddef>
#include <string>

#include "API_Base/ITessaronAPI.h"
#include "Wrenlib/WrenlibExport.h"

namespace API {

// Deepest nesting of arrays and objects a request may hold (the top-level
// object counts as 1). Deeper requests are refused before they are read.
constexpr std::size_t kMaxRequestDepth = 256;

// Carries out one request and returns its reply text.
WRENLIB_API std::string HandleApiRequest(const std::string& request);

// Stores the host's interface (not owned; null is stored too), replacing any
// earlier one. The next command uses it.
WRENLIB_API void SetAPI(ITessaronAPI* api);

// The interface stored by SetAPI, or null.
WRENLIB_API ITessaronAPI* GetAPI();

}  // namespace API

#endif  // API_BASE_API_BASE_H_
