// One element of the host's drawing as the query engine sees it: id, kind,
// building, level and named properties that are loaded on first use.
#ifndef WRENLIB_API_QUERY_ELEMENT_H_
#define WRENLIB_API_QUERY_ELEMENT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "Wrenlib/API/ElemTipusa.h"
#include "Wrenlib/API/Query/PropertyValue.h"
#include "Wrenlib/WrenlibExport.h"

namespace DBQuery {

// The named properties of one element. Names compare exactly and
// case-sensitively. The provider fills `values` on the first lookup and is
// released once it has returned; when it throws, `loaded` stays false, the
// provider is kept and the next lookup calls it again. Not thread-safe.
struct WRENLIB_API LazyProperties {
  using Values = std::unordered_map<std::wstring, PropertyValue>;

  bool loaded = false;
  Values values;
  std::function<void(Values&)> provider;

  // The value of the named property, or null when the element has none.
  // Runs the provider first when the properties are not loaded yet; the
  // pointer stays valid until `values` is changed. Errors of the provider
  // pass to the caller.
  const PropertyValue* find(const std::wstring& name);
};

struct Element {
  int32_t id = 0;
  ElemTipusa kind = 0;
  int32_t buildingId = 0;
  int32_t levelId = 0;
  // Loaded while queries run over a store they only read.
  mutable LazyProperties properties;
};

}  // namespace DBQuery

#endif  // WRENLIB_API_QUERY_ELEMENT_H_
