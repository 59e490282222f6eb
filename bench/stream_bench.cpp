// Reading and writing a realistic element stream (an element list of a few
// MB: list, element and parameter records nested three deep, identifiers,
// bit-exact doubles, points, texts and ints) in bytes per second, beside
// memcpy of the same bytes and nlohmann parsing and writing the equivalent
// JSON text. The stream reader decodes every value (ints, doubles from their
// bit text, texts where they stand) and reads every nested record from its
// sub-stream, as the element readers do; the JSON parse decodes the same
// values into its tree (the bit texts as unsigned numbers). Nested records
// are read as windows of the one loaded buffer, never copied.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Types/Base/NumberText.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using Wrenlib::TML::Stream;

struct Parameter {
  std::string name;
  int type;
  double value;
};

struct Element {
  std::string id;  // compact identifier, 22 characters
  int stamp;
  int type;
  double x, y;
  double point[3];
  std::string name;
  std::vector<Parameter> parameters;
};

std::vector<Element> MakeElements(std::size_t count) {
  std::vector<Element> elements(count);
  for (std::size_t e = 0; e < count; ++e) {
    Element& el = elements[e];
    el.id = std::string(22, 'A');
    for (std::size_t c = 0; c < 22; ++c) el.id[c] = static_cast<char>('A' + (e * 7 + c * 3) % 26);
    el.stamp = 1700000000 + static_cast<int>(e);
    el.type = static_cast<int>(e % 7);
    el.x = 1.5 * static_cast<double>(e);
    el.y = -0.25 * static_cast<double>(e) + 1e-3;
    el.point[0] = el.x;
    el.point[1] = el.y;
    el.point[2] = 3.0;
    el.name = "Supply air duct " + std::to_string(e);
    for (int p = 0; p < 6; ++p) {
      el.parameters.push_back({"Parameter " + std::to_string(p), p % 3, 0.1 * p + e});
    }
  }
  return elements;
}

std::string Bits(double value) { return TypesDll::Convert::DoubleToAccurateString(value); }

// The same 64 bits as a JSON number.
std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

Stream WriteStream(const std::vector<Element>& elements) {
  Stream list;
  for (const Element& el : elements) {
    Stream record;
    record.Write("I", el.id);
    record.Write("TS", std::to_string(el.stamp));
    record.Write("T", std::to_string(el.type));
    record.Write("X", Bits(el.x));
    record.Write("Y", Bits(el.y));
    record.Write("CP", Bits(el.point[0]) + ' ' + Bits(el.point[1]) + ' ' + Bits(el.point[2]));
    record.Write("N", el.name);
    Stream parameters;
    for (const Parameter& p : el.parameters) {
      Stream parameter;
      parameter.Write("n", p.name);
      parameter.Write("t", std::to_string(p.type));
      parameter.Write("d", Bits(p.value));
      parameters.Write("P", parameter.GetText());
    }
    record.Write("PS", parameters.GetText());
    list.Write("E", record.GetText());
  }
  Stream out;
  out.WriteRecord("EL", list.GetText());
  return out;
}

nlohmann::json ToJson(const std::vector<Element>& elements) {
  nlohmann::json list = nlohmann::json::array();
  for (const Element& el : elements) {
    nlohmann::json parameters = nlohmann::json::array();
    for (const Parameter& p : el.parameters) {
      parameters.push_back({{"n", p.name}, {"t", p.type}, {"d", BitsOf(p.value)}});
    }
    list.push_back({{"I", el.id},
                    {"TS", el.stamp},
                    {"T", el.type},
                    {"X", BitsOf(el.x)},
                    {"Y", BitsOf(el.y)},
                    {"CP", {BitsOf(el.point[0]), BitsOf(el.point[1]), BitsOf(el.point[2])}},
                    {"N", el.name},
                    {"PS", parameters}});
  }
  return nlohmann::json{{"EL", list}};
}

std::uint64_t BitsOfView(std::string_view text) {
  std::uint64_t bits = 0;
  std::from_chars(text.data(), text.data() + text.size(), bits);
  return bits;
}

// Decodes every record: ints, bit texts, texts in place, nested records from
// their sub-streams. Returns a checksum so nothing is optimised away.
std::uint64_t ReadRecords(const Stream& stream) {
  const auto& table = Wrenlib::TML::MEPKeywords();
  std::uint64_t sum = 0;
  for (;;) {
    const auto block = stream.Find(table, true);
    if (block.index == -1 && stream.AtEnd()) return sum;
    switch (block.index) {
      case 0:   // T
      case 3:   // TS
      case 29:  // t
        sum += static_cast<std::uint64_t>(stream.ReadInt(block.end));
        break;
      case 5:   // X
      case 6:   // Y
      case 21:  // D
      case 22:  // d
        sum += BitsOfView(block.ReadView());
        break;
      case 4: {  // CP
        const std::string_view point = block.ReadView();
        std::size_t from = 0;
        for (int c = 0; c < 3 && from <= point.size(); ++c) {
          const std::size_t blank = std::min(point.find(' ', from), point.size());
          sum += BitsOfView(point.substr(from, blank - from));
          from = blank + 1;
        }
        break;
      }
      case 1:   // I
      case 13:  // N
      case 27:  // n
        sum += block.ReadView().size();
        break;
      case 12:  // PS
      case 30:  // E
      case 31:  // EL
      case 33:  // P
        sum += ReadRecords(*block.ReadStream<Stream>());
        break;
      default:
        break;
    }
  }
}

const std::vector<Element>& Elements() {
  static const std::vector<Element> elements = MakeElements(8000);
  return elements;
}

const std::string& StreamText() {
  static const std::string text = WriteStream(Elements()).GetText();
  return text;
}

const std::string& JsonText() {
  static const std::string text = ToJson(Elements()).dump();
  return text;
}

// Each pass reads a fresh copy of one loaded stream (cursor 0); the copy
// shares the loaded bytes, as the JSON parse reads its text where it lies.
void BM_StreamRead(benchmark::State& state) {
  const std::string& text = StreamText();
  const Stream loaded(text);
  for (auto _ : state) {
    const Stream stream(loaded);
    benchmark::DoNotOptimize(ReadRecords(stream));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  const std::string& text = StreamText();
  std::string copy(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = JsonText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(nlohmann::json::parse(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_StreamWrite(benchmark::State& state) {
  const auto& elements = Elements();
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteStream(elements).GetText().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * StreamText().size()));
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
  const auto& elements = Elements();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ToJson(elements).dump().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * JsonText().size()));
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace
