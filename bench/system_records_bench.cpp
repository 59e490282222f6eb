// Writing and reading the systems of a model (what the host does when it
// saves and opens a project), in bytes per second, beside the JSON form a
// user would reach for: nlohmann writes the same values (doubles as their 64
// bits, connector identifiers as three numbers) and reads them back into new
// systems under their identifiers. Both readers build every system, section
// and identifier; items are connector identifiers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/Guid.h"
#include "Types/Base/internal/NumberScan.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/System.h"
#include "Types/MEP/SystemManager.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::VELGUID;
using TypesDll::Convert::internal::BitsOf;
using TypesDll::Convert::internal::DoubleOfBits;
using TypesDll::MEP::ConnectorID;
using TypesDll::MEP::System;
using TypesDll::MEP::SystemManager;
using Wrenlib::TML::Stream;

constexpr int kModel = 1;
constexpr int kSystems = 100;
constexpr int kSections = 20;
constexpr int kConnectorsPerSection = 10;
constexpr int64_t kIdentifiers = int64_t{kSystems} * kSections * kConnectorsPerSection;

// IdOf copies the bytes of n into the start of the identifier and sets the last byte to tag, so
// one n gives two distinct identifiers: tag 0x5A for the system and 0xA5 for its type.
VELGUID IdOf(int n, unsigned char tag) {
  VELGUID id;
  std::memcpy(id.data, &n, sizeof n);
  id.data[15] = tag;
  return id;
}

// MakeSystem builds 20 sections of 10 connectors. Each section uses five items, each twice (c / 2
// picks the item, c % 2 the port 0 or 1). For n = 2, section 0 uses items 2001 to 2005 and section
// 1 uses 2006 to 2010. The 100 items of a system stay below the next system's n * 1000 + 1.
std::shared_ptr<System> MakeSystem(int n) {
  auto system = std::make_shared<System>(kModel);
  system->guid = IdOf(n, 0x5A);
  system->stamp.value = 1700000000 + n;
  system->name = L"Supply " + std::to_wstring(n);
  system->domain = TypesDll::MEP::Domain(1);
  system->systemType = TypesDll::MEP::SystemTypes::Type(1);
  system->systemTypeID = IdOf(n, 0xA5);
  // Section indices run from 1 to 20 (set below), so the next free index is 21.
  system->nextSectionIndex = kSections + 1;
  system->inT = 20.5;
  system->outT = 18.25;
  int item = n * 1000 + 1;
  for (int s = 0; s < kSections; ++s) {
    System::Section section;
    for (int c = 0; c < kConnectorsPerSection; ++c) {
      section.connectors.emplace_back(kModel, item + c / 2, c % 2);
    }
    item += kConnectorsPerSection / 2;
    section.width = 0.1 + s * 1e-3;
    section.height = 0.2;
    section.fu = 1.5 * s;
    section.index = s + 1;
    section.profile = TypesDll::MEP::ProfileType(1);
    section.hl = s % 2 == 0;
    system->sections.push_back(section);
  }
  // A single base connector, the first one of the first section: (kModel, n * 1000 + 1, 0).
  system->baseConnectors = {system->sections.front().connectors.front()};
  return system;
}

// The manager is built on the first call and reused afterwards. Its 100 systems are keyed by their
// own guid, which is distinct for each n.
const SystemManager& Manager() {
  static const SystemManager manager = [] {
    SystemManager made(kModel);
    for (int n = 0; n < kSystems; ++n) {
      auto system = MakeSystem(n);
      made.systems[system->guid] = system;
    }
    return made;
  }();
  return manager;
}

// An identifier is a three-element array in the order model, item, port; JsonIds reads it back by
// position, so both must keep this order.
nlohmann::json IdJson(const ConnectorID& id) { return {id.model, id.item, id.port}; }

std::vector<ConnectorID> JsonIds(const nlohmann::json& list) {
  std::vector<ConnectorID> ids;
  ids.reserve(list.size());
  for (const nlohmann::json& j : list) {
    ids.emplace_back(j[0].get<int32_t>(), j[1].get<int32_t>(), j[2].get<int32_t>());
  }
  return ids;
}

nlohmann::json IdsJson(const std::vector<ConnectorID>& ids) {
  nlohmann::json list = nlohmann::json::array();
  for (const ConnectorID& id : ids) list.push_back(IdJson(id));
  return list;
}

// Doubles are written as the integer form of their bits, so DoubleOfBits in ReadJson gives back
// the exact value. Each system carries its map key as the outer "I" and its own guid inside "S";
// the reader sets both.
std::string WriteJson() {
  nlohmann::json systems = nlohmann::json::array();
  for (const auto& entry : Manager().systems) {
    const System& s = *entry.second;
    nlohmann::json sections = nlohmann::json::array();
    for (const System::Section& section : s.sections) {
      sections.push_back({{"SR", IdsJson(section.connectors)},
                          {"fu", BitsOf(section.fu)},
                          {"ew", BitsOf(section.width)},
                          {"ed", BitsOf(section.height)},
                          {"si", section.index},
                          {"PT", static_cast<int>(section.profile)},
                          {"hl", section.hl}});
    }
    systems.push_back({{"I", entry.first.ToCompactString()},
                       {"S",
                        {{"I", s.guid.ToCompactString()},
                         {"TS", s.stamp.value},
                         {"n", TypesDll::Convert::UTF16ToUTF8(s.name)},
                         {"o", static_cast<int>(s.domain)},
                         {"SC", static_cast<int>(s.systemType)},
                         {"t", s.systemTypeID.ToCompactString()},
                         {"ne", s.ne},
                         {"nen", s.nen},
                         {"ss", s.ss},
                         {"nfs", s.nextSectionIndex},
                         {"inT", BitsOf(s.inT)},
                         {"outT", BitsOf(s.outT)},
                         {"rgss", sections},
                         {"bcIDs", IdsJson(s.baseConnectors)}}}});
  }
  // dump() without an indent gives compact text. Its length is the byte count the JSON benchmarks
  // report.
  return nlohmann::json{{"SS", systems}}.dump();
}

// at() throws when a key is missing. map::emplace keeps the first system if two entries carry the
// same key.
std::map<VELGUID, std::shared_ptr<System>> ReadJson(const std::string& text) {
  std::map<VELGUID, std::shared_ptr<System>> read;
  const nlohmann::json document = nlohmann::json::parse(text);
  for (const nlohmann::json& entry : document.at("SS")) {
    const nlohmann::json& j = entry.at("S");
    auto s = std::make_shared<System>(kModel);
    s->guid = j.at("I").get<std::string>();
    s->stamp.value = j.at("TS").get<int32_t>();
    s->name = TypesDll::Convert::UTF8ToUTF16(j.at("n").get<std::string>());
    s->domain = TypesDll::MEP::Domain(j.at("o").get<int>());
    s->systemType = TypesDll::MEP::SystemTypes::Type(j.at("SC").get<int>());
    s->systemTypeID.FromCompactString(j.at("t").get<std::string>());
    s->ne = j.at("ne").get<int32_t>();
    s->nen = j.at("nen").get<int32_t>();
    s->ss = j.at("ss").get<int32_t>();
    s->nextSectionIndex = j.at("nfs").get<int32_t>();
    s->inT = DoubleOfBits(j.at("inT").get<std::uint64_t>());
    s->outT = DoubleOfBits(j.at("outT").get<std::uint64_t>());
    for (const nlohmann::json& js : j.at("rgss")) {
      System::Section section;
      section.connectors = JsonIds(js.at("SR"));
      section.fu = DoubleOfBits(js.at("fu").get<std::uint64_t>());
      section.width = DoubleOfBits(js.at("ew").get<std::uint64_t>());
      section.height = DoubleOfBits(js.at("ed").get<std::uint64_t>());
      section.index = js.at("si").get<int32_t>();
      section.profile = TypesDll::MEP::ProfileType(js.at("PT").get<int>());
      section.hl = js.at("hl").get<bool>();
      s->sections.push_back(std::move(section));
    }
    s->baseConnectors = JsonIds(j.at("bcIDs"));
    // The map key is parsed from the outer "I", separately from the system's own guid read above.
    VELGUID key;
    key = entry.at("I").get<std::string>();
    read.emplace(key, std::move(s));
  }
  return read;
}

// bytes is overwritten each iteration, not summed, so the reported bytes are iterations times the
// size of one written text.
void BM_ManagerWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Stream written = Manager().toStream();
    bytes = written.GetText().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIdentifiers);
}
BENCHMARK(BM_ManagerWrite)->Unit(benchmark::kMillisecond);

void BM_ManagerRead(benchmark::State& state) {
  // The text is written once, outside the timed loop. Each iteration reads from a fresh copy, so
  // every read sees the full text.
  const Stream loaded(Manager().toStream().GetText());
  for (auto _ : state) {
    // A new manager each iteration, so systems from an earlier read never stay in the one being
    // filled.
    SystemManager manager(kModel);
    manager.fromStream(Stream(loaded), kModel);
    benchmark::DoNotOptimize(manager);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * loaded.GetText().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIdentifiers);
}
BENCHMARK(BM_ManagerRead)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = WriteJson();
    bytes = text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIdentifiers);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

void BM_JsonRead(benchmark::State& state) {
  // Written once before the loop, so only parsing and building the systems are timed.
  const std::string text = WriteJson();
  for (auto _ : state) {
    auto read = ReadJson(text);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIdentifiers);
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

}  // namespace
