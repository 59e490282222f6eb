// Result files come from the external browser program. Arbitrary text goes
// through the result reader of every result class: it parses or is refused,
// never crashes, and nesting deep enough to exhaust the stack is refused
// before the parser sees it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Wrenlib/Net/BrowserResult.h"
#include "Wrenlib/Net/internal/BrowserResult.h"

namespace {

template <typename Result>
void ReadInto(const std::string& text) {
  Result result;
  Wrenlib::Browser::internal::ReadResultText(text, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace Wrenlib::Browser;
  ReadInto<WarehouseResult>(text);
  ReadInto<GoogleMapsResult>(text);
  ReadInto<WebformResult>(text);
  ReadInto<TessaronWarehouseResult>(text);
  ReadInto<ShowroomResult>(text);
  ReadInto<ProjectStartResult>(text);
  ReadInto<GeneralResult>(text);
  ReadInto<AIRenderResult>(text);
  return 0;
}
