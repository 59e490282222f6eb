// Writing and reading an element list of building-services connectors (what
// the host does for an item's connectors), in bytes per second, beside the
// JSON form a user would reach for: nlohmann writes the same values (doubles
// as their 64 bits, points as three of them) and reads them back into new
// connectors under their identifiers. Both readers build every connector and
// its piping record; the list's reader also picks each element's class from
// its text. Items are connectors.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/Geometry.h"
#include "Types/Base/Guid.h"
#include "Types/Elements/ElementList.h"
#include "Types/MEP/ConnectorElement.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::VELGUID;
using TypesDll::MEP::PipeConnector;
using Wrenlib::TML::Stream;

// Every benchmark reports items as iterations times this count.
constexpr int kConnectors = 2000;

// BitsOf and DoubleOf are inverse bit copies, so a double crosses JSON as an unsigned integer and
// returns bit-for-bit, with no decimal rounding.
std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double DoubleOf(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Distinct n give distinct identifiers, since the first sizeof(int) bytes hold n; ReadJson relies
// on this to keep all 2000 map entries.
std::shared_ptr<PipeConnector> MakeConnector(int n) {
  VELGUID id;
  std::memcpy(id.data, &n, sizeof n);
  id.data[15] = 0x5A;
  auto c = std::make_shared<PipeConnector>(id);
  c->domain = TypesDll::MEP::DomainPiping;
  c->stamp.value = 1700000000 + n;
  // The axis points lie one unit along x and y from the origin; for n = 2 the origin is (3.0,
  // -0.5, 3.0) and xAxisPoint is (4.0, -0.5, 3.0).
  c->origin = {1.5 * n, -0.25 * n, 3.0};
  c->xAxisPoint = {1.5 * n + 1.0, -0.25 * n, 3.0};
  c->yAxisPoint = {1.5 * n, -0.25 * n + 1.0, 3.0};
  // Widths range from 0.1 at n = 0 to 0.2999 at n = 1999, so every connector carries a different
  // double.
  c->width = 0.1 + n * 1e-4;
  c->height = c->width;
  c->profileType = TypesDll::MEP::ProfileType(1);
  c->systemType = TypesDll::MEP::SystemTypes::Type(6);
  c->direction = TypesDll::MEP::Direction(n % 3);
  c->number = n % 4;
  c->name = L"Supply " + std::to_wstring(n);
  // WriteJson dereferences these piping fields and the name, so MakeConnector must set them before
  // any write.
  c->piping.X_D = c->width;
  c->piping.X_ID = c->width * 0.9;
  c->piping.X_FC = n % 7;
  c->piping.X_U = true;
  return c;
}

const std::vector<std::shared_ptr<PipeConnector>>& Connectors() {
  // The lambda runs once, on first use; all benchmarks then share one set of connectors, and the
  // list points at these same objects.
  static const std::vector<std::shared_ptr<PipeConnector>> connectors = [] {
    std::vector<std::shared_ptr<PipeConnector>> made;
    for (int n = 0; n < kConnectors; ++n) made.push_back(MakeConnector(n));
    return made;
  }();
  return connectors;
}

const TypesDll::TMLElementList& List() {
  // The list holds the same shared connectors, so the list and JSON writers serialize identical
  // values.
  static const TypesDll::TMLElementList list = [] {
    TypesDll::TMLElementList made;
    for (const auto& c : Connectors()) made.add(c);
    return made;
  }();
  return list;
}

nlohmann::json PointJson(const TypesDll::Point_base& p) {
  // Each point becomes a three-element array of bit patterns, x then y then z, the order JsonPoint
  // reads back.
  return {BitsOf(p.x), BitsOf(p.y), BitsOf(p.z)};
}

TypesDll::Point_base JsonPoint(const nlohmann::json& j) {
  return {DoubleOf(j[0].get<std::uint64_t>()), DoubleOf(j[1].get<std::uint64_t>()),
          DoubleOf(j[2].get<std::uint64_t>())};
}

std::string WriteJson() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& c : Connectors()) {
    // The short keys mirror the element list's record keys, so both forms carry the same fields
    // under similar names.
    list.push_back({{"T", static_cast<int>(c->domain)},
                    {"I", c->guid.ToCompactString()},
                    {"TS", c->stamp.value},
                    {"CP", PointJson(c->origin)},
                    {"X", PointJson(c->xAxisPoint)},
                    {"Y", PointJson(c->yAxisPoint)},
                    {"W", BitsOf(c->width)},
                    {"H", BitsOf(c->height)},
                    {"PT", static_cast<int>(c->profileType)},
                    {"SC", static_cast<int>(c->systemType)},
                    {"D", static_cast<int>(c->direction)},
                    {"N", c->number},
                    {"CH", BitsOf(c->CH)},
                    {"d", TypesDll::Convert::UTF16ToUTF8(*c->name)},
                    {"P_PP",
                     {{"X_D", BitsOf(*c->piping.X_D)},
                      {"X_ID", BitsOf(*c->piping.X_ID)},
                      {"X_FC", *c->piping.X_FC},
                      {"X_U", *c->piping.X_U}}}});
  }
  // dump() without an indent writes compact text, which keeps the byte count comparable to the
  // list's stream.
  return nlohmann::json{{"EL", list}}.dump();
}

std::map<VELGUID, std::shared_ptr<PipeConnector>> ReadJson(const std::string& text) {
  std::map<VELGUID, std::shared_ptr<PipeConnector>> read;
  // Every lookup uses at(), which throws on a missing key rather than inserting a null the way
  // operator[] would.
  const nlohmann::json document = nlohmann::json::parse(text);
  for (const nlohmann::json& e : document.at("EL")) {
    auto c = std::make_shared<PipeConnector>(VELGUID());
    c->domain = TypesDll::MEP::Domain(e.at("T").get<int>());
    c->guid = e.at("I").get<std::string>();
    // Read as int, which holds the largest stamp here: 1700000000 + 1999 = 1700001999 is below
    // 2147483647.
    c->stamp.value = e.at("TS").get<int>();
    c->origin = JsonPoint(e.at("CP"));
    c->xAxisPoint = JsonPoint(e.at("X"));
    c->yAxisPoint = JsonPoint(e.at("Y"));
    c->width = DoubleOf(e.at("W").get<std::uint64_t>());
    c->height = DoubleOf(e.at("H").get<std::uint64_t>());
    c->profileType = TypesDll::MEP::ProfileType(e.at("PT").get<int>());
    c->systemType = TypesDll::MEP::SystemTypes::Type(e.at("SC").get<int>());
    c->direction = TypesDll::MEP::Direction(e.at("D").get<int>());
    c->number = e.at("N").get<int>();
    c->CH = DoubleOf(e.at("CH").get<std::uint64_t>());
    c->name = TypesDll::Convert::UTF8ToUTF16(e.at("d").get<std::string>());
    const nlohmann::json& piping = e.at("P_PP");
    c->piping.X_D = DoubleOf(piping.at("X_D").get<std::uint64_t>());
    c->piping.X_ID = DoubleOf(piping.at("X_ID").get<std::uint64_t>());
    c->piping.X_FC = piping.at("X_FC").get<int>();
    c->piping.X_U = piping.at("X_U").get<bool>();
    // The map is keyed by identifier; a repeated identifier would replace the earlier connector.
    read[c->guid] = c;
  }
  return read;
}

void BM_ListWrite(benchmark::State& state) {
  // The text length is the same on every iteration, so the last one's size stands for all of them.
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Stream written = List().toStream();
    bytes = written.GetText().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kConnectors);
}
BENCHMARK(BM_ListWrite)->Unit(benchmark::kMillisecond);

void BM_ListRead(benchmark::State& state) {
  // Written once before the loop, so only reading is timed; each iteration builds its own Stream
  // from this text for fromStream.
  const Stream loaded(List().toStream().GetText());
  for (auto _ : state) {
    TypesDll::TMLElementList list;
    list.fromStream(Stream(loaded));
    benchmark::DoNotOptimize(list);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * loaded.GetText().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kConnectors);
}
BENCHMARK(BM_ListRead)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = WriteJson();
    bytes = text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kConnectors);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

void BM_JsonRead(benchmark::State& state) {
  // The JSON text is built once outside the loop, so only parsing and rebuilding the connectors
  // are timed.
  const std::string text = WriteJson();
  for (auto _ : state) {
    auto read = ReadJson(text);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kConnectors);
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

}  // namespace
