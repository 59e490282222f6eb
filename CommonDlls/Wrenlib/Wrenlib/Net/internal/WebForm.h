// Internal to Wrenlib: how a web form reads the outcome of its answer.
#ifndef WRENLIB_NET_INTERNAL_WEBFORM_H_
#define WRENLIB_NET_INTERNAL_WEBFORM_H_

#include <optional>
#include <string>

#include "Wrenlib/Net/WebForm.h"

namespace Wrenlib {
namespace Net {

namespace detail {

// execute's reading of an answer: "result_ok" anywhere makes `outcome`
// true, else "result_cancel" false; neither gives false with nothing set.
// When the answer's query carries "session" and the variable of the
// outcome, `text` becomes that variable deciphered with the private key and
// the Base64 decoding of "session"; otherwise `text` stays.
bool ReadOutcome(const std::string& answer, std::optional<bool>& outcome, std::string& text);

}  // namespace detail

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_WEBFORM_H_
