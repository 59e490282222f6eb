// The texts of the web-form protocol, built when the library loads and
// never changed afterwards: the answer's outcome variables, the service
// URLs' pair names and the marker in front of an answer in a page.
#ifndef WRENLIB_NET_INTERNAL_WEBFORMKEYS_H_
#define WRENLIB_NET_INTERNAL_WEBFORMKEYS_H_

#include <string>

namespace Wrenlib {
namespace Net {
namespace WebFormKeys {

extern const std::string kResultOk;      // "result_ok"
extern const std::string kResultCancel;  // "result_cancel"
extern const std::string kSession;       // "session"
extern const std::string kParam;         // "param"
extern const std::string kResultMarker;  // "<WebFormResult>"

}  // namespace WebFormKeys
}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_WEBFORMKEYS_H_
