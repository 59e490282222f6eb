#include "Wrenlib/Net/LinkCollector.h"

namespace Wrenlib {
namespace Net {

void LinkCollector::clear() { links.clear(); }

void LinkCollector::addLink(const std::string& link) { links.push_back(link); }

void LinkCollector::addLinks(const std::vector<std::string>& list) {
  // The collector's own list is added from a copy: a list may not be
  // inserted into itself.
  if (&list == &links) return addLinks(std::vector<std::string>(list));
  links.insert(links.end(), list.begin(), list.end());
}

}  // namespace Net
}  // namespace Wrenlib
