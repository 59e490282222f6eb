// The class choice from a record text that the element-list reader makes for
// every element, beside what a user would write by hand: the same three
// searches of the text and one allocation of the class found. Record texts of
// a small connector and of one that carries property sets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Types/Elements/ITMLElement.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::ITMLElement;
using TypesDll::VELGUID;

// A duct connector's record with `padding` bytes of property-set text.
std::string RecordText(std::size_t padding) {
  std::string text =
      "{T:1}1{I:22}2fK8vJ0aD1$Qm9xR7Lq0Zb{TS:10}1700000000{CP:23}1.000000;2.000000;0";
  text += "{PS:" + std::to_string(padding) + "}" + std::string(padding, 'p');
  text += "{N:1}0{CH:8}0.000000{P_HP:0}";
  return text;
}

void BM_Clone(benchmark::State& state) {
  const std::string text = RecordText(static_cast<std::size_t>(state.range(0)));
  const VELGUID id;
  for (auto _ : state) benchmark::DoNotOptimize(ITMLElement::clone(id, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Clone)->Arg(0)->Arg(4096);

void BM_HandWritten(benchmark::State& state) {
  const std::string text = RecordText(static_cast<std::size_t>(state.range(0)));
  const VELGUID id;
  for (auto _ : state) {
    const bool opener =
        text.find("{RAE:") != std::string::npos && text.find("{RAS:") != std::string::npos;
    const std::size_t at = text.find("{T:1}");
    std::shared_ptr<ITMLElement> made;
    if (!opener && at != std::string::npos && at + 5 < text.size() && text[at + 5] == '1') {
      auto duct = std::make_shared<TypesDll::MEP::DuctConnector>(id);
      duct->domain = TypesDll::MEP::DomainMechanical;
      duct->profileType = TypesDll::MEP::ProfileType(1);
      made = duct;
    }
    benchmark::DoNotOptimize(made);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HandWritten)->Arg(0)->Arg(4096);

}  // namespace
