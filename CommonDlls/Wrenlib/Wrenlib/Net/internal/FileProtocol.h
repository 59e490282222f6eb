// Internal to Wrenlib: the form answer as log lines may show it.
#ifndef WRENLIB_NET_INTERNAL_FILEPROTOCOL_H_
#define WRENLIB_NET_INTERNAL_FILEPROTOCOL_H_

#include <string>

#include "Wrenlib/Net/FileProtocol.h"

namespace Wrenlib {
namespace CRM {
namespace FileProtocol {

namespace detail {
// `answer` with the value of every "PW" record replaced by "***" (the
// record's length following), for log lines. Other bytes are kept.
std::string MaskPassword(const std::string& answer);
}  // namespace detail

}  // namespace FileProtocol
}  // namespace CRM
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_FILEPROTOCOL_H_
