// The choice of an element's class from a record text, on any text: no
// crash, always an element carrying the given identifier, an opener exactly
// when the text's own records (as a reader finds them) hold both opener
// point records, a building-services connector whose class agrees with its
// domain and survives its own copy, and a class that no value decides: the
// text inside a record of its own names no class, and such a record before
// the text leaves the class as the text alone gives it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "FuzzCheck.h"
#include "Types/Elements/ITMLElement.h"
#include "Types/Elements/LightingPlan.h"
#include "Types/Elements/Openers.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using namespace TypesDll;

// The domain that each connector class is made with.
int DomainOfClass(const MEP::ConnectorElement& c) {
  const std::type_info& type = typeid(c);
  if (type == typeid(MEP::ElectricalConnector)) return 0;
  if (type == typeid(MEP::DuctConnector)) return 1;
  if (type == typeid(MEP::PipeConnector)) return 2;
  if (type == typeid(MEP::CableTrayConnector)) return 3;
  if (type == typeid(MEP::ConduitConnector)) return 5;
  return -1;
}

// Whether the records that a reader of `text` finds hold both opener point
// records ("RAS" and "RAE", positions 0 and 1 of the opener table).
bool HasOpenerRecords(const std::string& text) {
  const Wrenlib::TML::Stream stream(text);
  bool start = false;
  bool end = false;
  for (;;) {
    const Wrenlib::TML::Stream::block found = stream.Find(Wrenlib::TML::OpenersKeywords(), true);
    if (found.index == -1 && stream.AtEnd()) break;
    start = start || found.index == 0;
    end = end || found.index == 1;
  }
  return start && end;
}

const std::type_info& ClassOf(const ITMLElement& element) { return typeid(element); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VELGUID id;
  id.data[3] = 0x5A;
  const std::shared_ptr<ITMLElement> made = ITMLElement::clone(id, text);
  Check(made != nullptr, "an element for every text");
  Check(made->getGUID() == id, "the identifier given");

  const bool opener = dynamic_cast<Openers::OpenerElement*>(made.get()) != nullptr;
  Check(opener == HasOpenerRecords(text), "an opener exactly when both point records occur");

  if (auto* lighting = dynamic_cast<LightingPlan::ConnectorElement*>(made.get())) {
    Check(text.find("{T:1}9") != std::string::npos, "a lighting-plan connector names domain 9");
    Check(lighting->stamp.value == 0 && lighting->number == -1, "a new lighting-plan connector");
  }
  if (auto* connector = dynamic_cast<MEP::ConnectorElement*>(made.get())) {
    Check(connector->getDomain() == DomainOfClass(*connector), "class and domain agree");
    const std::unique_ptr<MEP::IConnectorElement> copy(connector->clone());
    const MEP::IConnectorElement& copied = *copy;
    Check(typeid(copied) == typeid(*connector), "a copy keeps the class");
    Check(copy->getGUID() == id, "a copy keeps the identifier");
  }

  // The text as the value of a record: it names no class, alone or before
  // the text itself (the text that is only "{T:1}" names none by itself).
  const std::string record = "{d:" + std::to_string(text.size()) + "}" + text;
  const std::shared_ptr<ITMLElement> wrapped = ITMLElement::clone(id, record);
  Check(ClassOf(*wrapped) == typeid(MEP::ConnectorElement), "a value names no class");
  if (text != "{T:1}") {
    const std::shared_ptr<ITMLElement> after = ITMLElement::clone(id, record + text);
    Check(ClassOf(*after) == ClassOf(*made), "a record before the text keeps its class");
  }
  return 0;
}
