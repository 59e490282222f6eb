#include "Wrenlib/API/Query/Element.h"

namespace DBQuery {

const PropertyValue* LazyProperties::find(const std::wstring& name) {
  if (!loaded) {
    if (provider) {
      provider(values);
      provider = nullptr;  // Released only after it returned normally.
    }
    loaded = true;
  }
  auto it = values.find(name);
  return it == values.end() ? nullptr : &it->second;
}

}  // namespace DBQuery
