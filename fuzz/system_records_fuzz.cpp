// The readers of the building-services system records (system manager,
// system, section, connector identifier) on any text: no crash, no read past
// the text, every reader returns true, only usable entries are kept (systems,
// sections with an index, valid connector identifiers), and what a reader
// made settles after one pass: written, read into a fresh object and written
// again, it gives the same text as the next pass does (a first pass drops
// what is not kept and doubles too near zero to be stored).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/System.h"
#include "Types/MEP/SystemManager.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::System;
using TypesDll::MEP::SystemManager;
using Wrenlib::TML::Stream;

constexpr int kModel = 3;

void CheckIds(const std::vector<ConnectorID>& ids) {
  for (const ConnectorID& id : ids) Check(id.isValid(), "only valid connector identifiers kept");
}

void CheckSystem(const System& system) {
  Check(system.model == kModel, "a system read by the manager has the given model");
  for (const System::Section& section : system.sections) {
    Check(section.index != -1, "only sections with an index kept");
    CheckIds(section.connectors);
    CheckIds(section.secondList);
  }
  CheckIds(system.baseConnectors);
}

// Reads `text` into a fresh object of `make`, writes it, reads and writes
// twice more: the two last texts agree.
template <class Make>
void CheckSettles(const Make& make, const std::string& text) {
  std::string written[3];
  std::string input = text;
  for (std::string& out : written) {
    auto object = make();
    Check(object->fromStream(Stream(input)), "reader returns true");
    out = object->toStream().GetText();
    input = out;
  }
  Check(written[1] == written[2], "a written record reads back to the same text");
}

// The manager reader takes the model as its second argument.
struct ManagerOfModel {
  SystemManager manager{7};
  bool fromStream(const Stream& stream) { return manager.fromStream(stream, kModel); }
  Stream toStream() const { return manager.toStream(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  SystemManager manager(7);
  Check(manager.fromStream(Stream(text), kModel), "the manager reader returns true");
  Check(manager.model == 7, "the manager keeps its model");
  bool restamped = false;
  for (const auto& entry : manager.systems) {
    Check(entry.second != nullptr, "every entry holds a system");
    CheckSystem(*entry.second);
    Check(!entry.second->guid.empty() || entry.first.empty(),
          "a system without identifier takes its key");
    // One filed under the empty key is stamped anew at each reading.
    restamped = restamped || entry.second->guid.empty();
  }
  const std::string written = manager.toStream().GetText();
  Check(written.rfind("{SS:", 0) == 0, "a manager always writes its record");
  if (!restamped) CheckSettles([] { return std::make_unique<ManagerOfModel>(); }, text);

  CheckSettles([] { return std::make_unique<System>(kModel); }, text);
  CheckSettles([] { return std::make_unique<System::Section>(); }, text);
  CheckSettles([] { return std::make_unique<ConnectorID>(); }, text);
  return 0;
}
