// Wrenlib::Net::LinkCollector: the links a web form tries, collected in
// order for its caller.
//
// Threads: a plain value without a lock.
#ifndef WRENLIB_NET_LINKCOLLECTOR_H_
#define WRENLIB_NET_LINKCOLLECTOR_H_

#include <string>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

class WRENLIB_API LinkCollector {
 public:
  void clear();
  // Appends one link.
  void addLink(const std::string& link);
  // Appends every link of `list` in its order; `list` may be `links` itself,
  // whose links then come twice.
  void addLinks(const std::vector<std::string>& list);

  std::vector<std::string> links;
};

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_LINKCOLLECTOR_H_
