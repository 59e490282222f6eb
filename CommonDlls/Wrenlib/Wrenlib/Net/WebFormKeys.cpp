/*
 * Defines the fixed texts of a form's answers: its two outcome words, the URL parameter names and
 * the marker unpackResponse searches for.
 */
#include "Wrenlib/Net/internal/WebFormKeys.h"

namespace Wrenlib {
namespace Net {
namespace WebFormKeys {

const std::string kResultOk = "result_ok";
const std::string kResultCancel = "result_cancel";
const std::string kSession = "session";
const std::string kParam = "param";
const std::string kResultMarker = "<WebFormResult>";

}  // namespace WebFormKeys
}  // namespace Net
}  // namespace Wrenlib
