// Wrenlib::Net::UrlParameter and UrlParameters: the name and value pairs of
// a URL query, kept in the order they were added (duplicate names stay) and
// written as name "=" value joined by "&", nothing escaped.
//
// Values given as integers are written in decimal, truth values as "true"
// or "false". Pairs are added in place: parameters.emplace_back(name, value)
// with any value the UrlParameter constructors take.
//
// Threads: plain values without locks.
#ifndef WRENLIB_NET_URLPARAMETERS_H_
#define WRENLIB_NET_URLPARAMETERS_H_

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Net {

class WRENLIB_API UrlParameter {
 public:
  UrlParameter(std::string parameterName, std::string text)
      : name(std::move(parameterName)), value(std::move(text)) {}
  // A zero-terminated text; null gives an empty value.
  UrlParameter(std::string parameterName, const char* text)
      : name(std::move(parameterName)), value(text != nullptr ? text : "") {}
  UrlParameter(std::string parameterName, bool flag)
      : name(std::move(parameterName)), value(flag ? "true" : "false") {}
  template <typename Integer,
            std::enable_if_t<
                std::is_integral<Integer>::value && !std::is_same<Integer, bool>::value, int> = 0>
  UrlParameter(std::string parameterName, Integer number)
      : name(std::move(parameterName)), value(std::to_string(number)) {}

  std::string name;
  std::string value;
};

class WRENLIB_API UrlParameters : public std::vector<UrlParameter> {
 public:
  // Each pair as name "=" value, joined by "&" in list order; "" when empty.
  std::string str() const;
  // Appends the pairs of `other` in their order.
  UrlParameters& operator+=(const UrlParameters& other);
};

}  // namespace Net
}  // namespace Wrenlib

#endif  // WRENLIB_NET_URLPARAMETERS_H_
