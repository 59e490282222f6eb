// Every element reader and the element-list reader on any text: no crash, no
// read past the text, every reader returns true, and what a reader made
// settles after one pass: written, read into a fresh object and written
// again, it gives the same text as the next pass does (a first pass may
// normalise, e.g. a number text into its canonical form or an empty group
// into its reset value).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "Types/Base/ElementID.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/Elements/Parameters.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using namespace TypesDll;
using Wrenlib::TML::Stream;

// A fresh object of the class `Make` gives, read from `text`.
template <class Make>
auto ReadFresh(const Make& make, const std::string& text) {
  auto object = make(text);
  Check(object->fromStream(Stream(text)), "reader returns true");
  return object;
}

// Reads `text`, then writes and reads twice: the two last texts agree.
template <class Make>
void CheckSettles(const Make& make, const std::string& text) {
  const std::string first = ReadFresh(make, text)->toStream().GetText();
  const std::string second = ReadFresh(make, first)->toStream().GetText();
  const std::string third = ReadFresh(make, second)->toStream().GetText();
  Check(second == third, "a written record reads back to the same text");
}

template <class T>
std::unique_ptr<T> Fresh(const std::string&) {
  return std::make_unique<T>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The elements, each of the class its text names, as a list makes them.
  CheckSettles([](const std::string& t) { return ITMLElement::clone(VELGUID(), t); }, text);
  // Each element class on any text.
  CheckSettles(
      [](const std::string&) { return std::make_unique<MEP::ConnectorElement>(VELGUID()); }, text);
  CheckSettles(
      [](const std::string&) { return std::make_unique<MEP::ElectricalConnector>(VELGUID()); },
      text);
  CheckSettles(Fresh<LightingPlan::ConnectorElement>, text);
  CheckSettles(Fresh<Openers::OpenerElement>, text);
  CheckSettles(Fresh<LightingPlan::SymbolReplacements>, text);
  CheckSettles(Fresh<ElementID>, text);
  CheckSettles(Fresh<Parameters::Entity>, text);
  CheckSettles(Fresh<Parameters::MacroParameter>, text);
  CheckSettles(Fresh<Parameters::AliasParameters>, text);
  CheckSettles(Fresh<MEP::ElectricalLoadClassification>, text);

  // The list: every element it holds is one it could add, and it writes a
  // text that settles too.
  TMLElementList list;
  Check(list.fromStream(Stream(text)), "the list reader returns true");
  const std::string written = list.toStream().GetText();
  Check(written.rfind("{EL:", 0) == 0, "a list always writes its record");
  CheckSettles(Fresh<TMLElementList>, written);
  return 0;
}
