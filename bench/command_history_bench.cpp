// Writing and reading a long command history (20,000 records: commands with
// two argument lines, selections of eight elements and check items, each
// with its location and bit-exact coordinates) in bytes per second, beside
// nlohmann writing and parsing the equivalent JSON text. The history reader
// builds every record object; the JSON parse builds its tree of the same
// values (the coordinates as the unsigned numbers of their bits).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Types/Elements/CommandHistory.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::Recorder::CommandHistory;
using Wrenlib::TML::Stream;

// Copies the double's bytes into an unsigned integer, so the JSON holds each coordinate bit-exact
// as a number rather than as a decimal that may not read back to the same value.
std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

const CommandHistory& History() {
  // Built once, on the first call, and shared by every benchmark. The record kind cycles with i %
  // 3: 0 gives a plain command, 1 a selection, 2 a check item. For example, i = 4 gives a
  // selection of ids 32 to 39.
  static const CommandHistory history = [] {
    CommandHistory h;
    for (int i = 0; i < 20000; ++i) {
      std::shared_ptr<CommandHistory::Command> record;
      if (i % 3 == 1) {
        auto selection = std::make_shared<CommandHistory::Selection>();
        for (int k = 0; k < 8; ++k) selection->m_ids.insert(i * 8 + k);
        record = selection;
      } else if (i % 3 == 2) {
        auto item = std::make_shared<CommandHistory::CheckItem>();
        item->m_elementID = i;
        item->m_data = "Fire rating=EI 60;Width=0.25";
        record = item;
      } else {
        record = std::make_shared<CommandHistory::Command>();
        record->m_arguments = {"move", "0.5 1.25 " + std::to_string(i)};
      }
      // Every kind gets a location. For i = 4 that is file 4, floor "F0", and coordinates that
      // grow with i.
      auto& at = record->m_location;
      at.metFileID = i % 5;
      at.buildingID = "B1";
      at.floorID = "F" + std::to_string(i % 4);
      for (int c = 0; c < 4; ++c) at.Crt[c] = 0.1 * i + c;
      for (int c = 0; c < 3; ++c) at.Cursor[c] = 1.5 * i - c;
      at.FixDirection = 0.785398;
      record->m_time = i % 7;
      h.m_records.push_back(record);
    }
    return h;
  }();
  return history;
}

nlohmann::json ToJson(const CommandHistory& history) {
  nlohmann::json records = nlohmann::json::array();
  for (const auto& r : history.m_records) {
    const auto& at = r->m_location;
    // Each record's common fields go under short keys; "t" holds the record's type as an int.
    nlohmann::json record = {
        {"t", static_cast<int>(r->m_type)},
        {"c", r->m_arguments},
        {"br", r->m_break},
        {"a", r->m_active},
        {"w", at.metFileID},
        {"b", at.buildingID},
        {"f", at.floorID},
        {"crt", {BitsOf(at.Crt[0]), BitsOf(at.Crt[1]), BitsOf(at.Crt[2]), BitsOf(at.Crt[3])}},
        {"cur", {BitsOf(at.Cursor[0]), BitsOf(at.Cursor[1]), BitsOf(at.Cursor[2])}},
        {"SH", at.ShiftDown},
        {"FD", BitsOf(at.FixDirection)},
        {"ti", r->m_time}};
    // Selection is tested before CheckItem, and a plain command matches neither, so it gets no
    // extra keys.
    if (const auto* s = dynamic_cast<const CommandHistory::Selection*>(r.get())) {
      record["s"] = s->m_ids;
    } else if (const auto* c = dynamic_cast<const CommandHistory::CheckItem*>(r.get())) {
      record["id"] = c->m_elementID;
      record["cdat"] = c->m_data;
    }
    records.push_back(std::move(record));
  }
  return nlohmann::json{{"P", history.m_text}, {"C", records}};
}

const std::string& StreamText() {
  // Cached, so the bytes-per-second figures use the size of one written history without writing it
  // again inside the timed loops.
  static const std::string text = History().toStream().GetText();
  return text;
}

const std::string& JsonText() {
  static const std::string text = ToJson(History()).dump();
  return text;
}

void BM_HistoryWrite(benchmark::State& state) {
  // Each iteration writes the whole history. Its result is only kept from being optimised away;
  // the bytes counted come from the cached text.
  for (auto _ : state) benchmark::DoNotOptimize(History().toStream());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * StreamText().size()));
}
BENCHMARK(BM_HistoryWrite)->Unit(benchmark::kMillisecond);

void BM_JsonDump(benchmark::State& state) {
  // The JSON value is built before the loop, so only dump is timed.
  const nlohmann::json json = ToJson(History());
  for (auto _ : state) benchmark::DoNotOptimize(json.dump());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * JsonText().size()));
}
BENCHMARK(BM_JsonDump)->Unit(benchmark::kMillisecond);

void BM_HistoryRead(benchmark::State& state) {
  // The stream is built from the text once. Each iteration reads from a copy of it into the same
  // history object.
  const Stream loaded(StreamText());
  CommandHistory history;
  for (auto _ : state) {
    const Stream stream(loaded);
    history.fromStream(stream);
    benchmark::DoNotOptimize(history.m_records.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * StreamText().size()));
}
BENCHMARK(BM_HistoryRead)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = JsonText();
  // Times nlohmann parsing the whole text into a tree.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
