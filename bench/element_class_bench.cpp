// The class choice from a record text that the element-list reader makes for
// every element, beside what a user would write by hand: the same walk over
// the text's own record headers, each value skipped by its length, looking
// at the keys "RAS", "RAE" and "T", and one allocation of the class found.
// Record texts of a small connector and of one that carries property sets.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    bool start = false;
    bool end = false;
    std::size_t domain = std::string::npos;
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at)) {
      const std::size_t close = text.find('}', at);
      if (close == std::string::npos) break;
      const std::size_t colon = text.find(':', at);
      std::size_t length = 0;
      if (colon > close ||
          std::from_chars(text.data() + colon + 1, text.data() + close, length).ptr !=
              text.data() + close) {
        at = close + 1;
        continue;
      }
      const std::string_view key(text.data() + at + 1, colon - at - 1);
      start = start || key == "RAS";
      end = end || key == "RAE";
      if (key == "T" && length == 1 && close - at == 4 && domain == std::string::npos) {
        domain = close + 1;
      }
      at = close + 1 + length;
      if (at >= text.size()) break;
    }
    std::shared_ptr<ITMLElement> made;
    if (!(start && end) && domain < text.size() && text[domain] == '1') {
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
