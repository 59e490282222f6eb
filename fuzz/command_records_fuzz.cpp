// The command-history and inter-process command readers on any text: no
// crash, every record read keeps its type field and its class together, and
// what a reader made writes a text that reads back to the same text (so
// nothing read is lost or changed on the second pass).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Types/Elements/CommandHistory.h"
#include "Types/Elements/IpcCommand.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::Recorder::CommandHistory;
using Wrenlib::TML::Stream;

void CheckKind(const CommandHistory::Command& record) {
  const std::wstring name = record.getTypeName();
  const CommandHistory::Command::Type kind = name == L"sel"   ? CommandHistory::Command::eSelection
                                             : name == L"chk" ? CommandHistory::Command::eCheckItem
                                                              : CommandHistory::Command::eCommand;
  Check(record.m_type == kind, "type field matches the class");
}

// Reads `text` into a fresh T, writes it, reads that into another fresh T
// and checks that it writes the same text again.
template <class T>
T Settled(const std::string& text) {
  T first;
  Check(first.fromStream(Stream(text)), "reader returns true");
  const std::string written = first.toStream().GetText();
  T second;
  Check(second.fromStream(Stream(written)), "reader returns true");
  Check(second.toStream().GetText() == written, "written text reads back the same");
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);

  const CommandHistory history = Settled<CommandHistory>(text);
  for (const auto& record : history.m_records) CheckKind(*record);

  CheckKind(Settled<CommandHistory::Command>(text));
  CheckKind(Settled<CommandHistory::Selection>(text));
  CheckKind(Settled<CommandHistory::CheckItem>(text));

  Settled<TypesDll::Ipc::Command>(text);
  Settled<TypesDll::Ipc::Command::Result>(text);
  return 0;
}
