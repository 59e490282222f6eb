// Internal to Wrenlib: the reply record and its two writers, the strict
// request parser, and HandleApiRequest with a chosen writer, for the command
// handlers and the tests that hold the two writers to the same bytes.
#ifndef API_BASE_INTERNAL_API_BASE_H_
#define API_BASE_INTERNAL_API_BASE_H_

#include <nlohmann/json.hpp>
#include <string>

#include "API_Base/API_Base.h"

namespace API {

// One reply, before it is written as text.
struct ApiResponse {
  bool ok = false;
  std::string cmd;
  std::string error;
  nlohmann::json payload;  // null unless the command succeeded
};

// The reply text of `reply`: compact, keys sorted, non-ASCII unescaped,
// invalid UTF-8 replaced. WriteApiResponse builds the JSON value
// and dumps it; WriteApiResponseText writes the same bytes directly.
std::string WriteApiResponse(ApiResponse reply);
std::string WriteApiResponseText(const ApiResponse& reply);

// Parses `text` as one JSON value with strict syntax: no comments, nothing
// but white space after the value, no zero byte anywhere, nesting no deeper
// than kMaxRequestDepth (std::out_of_range). Raises the JSON library's parse
// errors with their own texts (also reads recorded test files).
nlohmann::json ParseRequest(const std::string& text);

// How a reply is written. kText writes the response records
// straight into the reply text; kDom builds their JSON values and dumps
// them, the reference that kText matches byte for byte.
enum class ReplyWriter { kText, kDom };

// HandleApiRequest with the reply written by `writer`.
std::string HandleApiRequest(const std::string& request, ReplyWriter writer);

}  // namespace API

#endif  // API_BASE_INTERNAL_API_BASE_H_
