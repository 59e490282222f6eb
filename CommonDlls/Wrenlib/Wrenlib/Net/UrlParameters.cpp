#include "Wrenlib/Net/UrlParameters.h"

namespace Wrenlib {
namespace Net {

std::string UrlParameters::str() const {
  std::string text;
  for (std::size_t i = 0; i < size(); ++i) {
    const UrlParameter& parameter = (*this)[i];
    if (i != 0) text += '&';
    text += parameter.name;
    text += '=';
    text += parameter.value;
  }
  return text;
}

UrlParameters& UrlParameters::operator+=(const UrlParameters& other) {
  // Copied first: `other` may be this list itself.
  const UrlParameters added = other;
  insert(end(), added.begin(), added.end());
  return *this;
}

}  // namespace Net
}  // namespace Wrenlib
