// Writing and reading the property-set text form of a few hundred realistic
// sets (as the "PS" records of an element list carry them), in bytes per
// second of the text, beside the keyword-tagged stream reading and writing
// the same fields (as UTF-8, converted beforehand) as nested records. Both
// readers copy out every text and both writers build one text from the
// fields; the property form also escapes and decodes entities and the
// value's stored form, which the stream has not.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Elements/PropertySets.h"
#include "Wrenlib/IFC/IfcTypeCatalogue.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Sets;
using TypesDll::Property::Value;
using Wrenlib::TML::Stream;

// `count` sets of 12 properties: typed numbers with units, labels, now and
// then a description, allowed values or characters that need entities.
Sets MakeSets(int count) {
  Sets sets;
  for (int s = 0; s < count; ++s) {
    Set set;
    set.GenerateID();
    set.name = L"Pset_DuctSegmentTypeCommon_" + std::to_wstring(s);
    set.kind = s % 5 == 0 ? 4 : 5;
    for (int p = 0; p < 12; ++p) {
      Info info;
      info.name = L"NominalDiameter_" + std::to_wstring(p);
      if (p % 3 == 0) {
        info.value = Value(std::wstring(L"Steel <galvanised> & \"coated\""), IFC_Type::eLabel);
      } else {
        info.value = Value(0.125 * (s + p), L"IfcLengthMeasure");
        info.value.unit = L"mm";
      }
      if (p % 4 == 0) info.description = L"Nominal size of the {segment} " + std::to_wstring(p);
      if (p % 6 == 0) info.value.allowedValues = {L"Steel", L"Copper", L"PVC"};
      info.value.valueSource = p % 4;
      info.kind = p % 5;
      info.readOnly = p % 2 == 0;
      set.properties.push_back(info);
    }
    sets.Add(set);
  }
  return sets;
}

const Sets& TheSets() {
  static const Sets sets = MakeSets(300);
  return sets;
}

// MEP table keys for the stream form of the same fields.
constexpr const char* kSetKey = "PS";
constexpr const char* kPropertyKey = "P";
constexpr const char* kIdKey = "I";
constexpr const char* kNameKey = "N";
constexpr const char* kKindKey = "T";
constexpr const char* kDescriptionKey = "D";
constexpr const char* kValueKey = "d";
constexpr const char* kUnitKey = "S";
constexpr const char* kTypeKey = "C";
constexpr const char* kAllowedKey = "X_A";
constexpr const char* kSourceKey = "ST";
constexpr const char* kAccessKey = "W";

std::string Utf8(const std::wstring& text) { return TypesDll::Convert::UTF16ToUTF8(text); }

// The fields of the sets as UTF-8 key-value records, converted once, so the
// stream writer below does only its own work.
struct NarrowRecord {
  std::vector<std::pair<const char*, std::string>> fields;
  std::vector<NarrowRecord> children;
};

std::vector<NarrowRecord> NarrowSets(const Sets& sets) {
  std::vector<NarrowRecord> out;
  for (const auto& entry : sets.sets) {
    const Set& set = entry.second;
    NarrowRecord record;
    record.fields = {
        {kIdKey, Utf8(set.ID)}, {kNameKey, Utf8(set.name)}, {kKindKey, std::to_string(set.kind)}};
    for (const Info& info : set.properties) {
      NarrowRecord property;
      property.fields = {{kNameKey, Utf8(info.name)},
                         {kDescriptionKey, Utf8(info.description)},
                         {kValueKey, Utf8(info.value.valueText)},
                         {kTypeKey, Utf8(info.value.type)},
                         {kUnitKey, Utf8(info.value.unit)}};
      for (const auto& allowed : info.value.allowedValues) {
        property.fields.emplace_back(kAllowedKey, Utf8(allowed));
      }
      property.fields.emplace_back(kSourceKey, std::to_string(info.value.valueSource));
      property.fields.emplace_back(kKindKey, std::to_string(info.kind));
      property.fields.emplace_back(kAccessKey, info.readOnly ? "1" : "0");
      record.children.push_back(std::move(property));
    }
    out.push_back(std::move(record));
  }
  return out;
}

Stream WriteRecord(const NarrowRecord& record) {
  Stream out;
  for (const auto& field : record.fields) out.Write(field.first, field.second);
  for (const NarrowRecord& child : record.children) {
    out.Write(kPropertyKey, WriteRecord(child).GetText());
  }
  return out;
}

Stream WriteStream(const std::vector<NarrowRecord>& sets) {
  Stream out;
  for (const NarrowRecord& set : sets) out.Write(kSetKey, WriteRecord(set).GetText());
  return out;
}

// Reads every record, copying out every text value; returns a checksum.
uint64_t ReadRecords(const Stream& stream) {
  const auto& table = Wrenlib::TML::MEPKeywords();
  const int32_t set = table.GetIndex(kSetKey);
  const int32_t property = table.GetIndex(kPropertyKey);
  uint64_t sum = 0;
  for (;;) {
    const auto block = stream.Find(table, true);
    if (block.index == -1 && stream.AtEnd()) return sum;
    if (block.index == set || block.index == property) {
      sum += ReadRecords(*block.ReadStream<Stream>());
    } else if (block.index != -1) {
      sum += block.ReadString().size();
    }
  }
}

void BM_PropertyText_Write(benchmark::State& state) {
  const Sets& sets = TheSets();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::wstring text = sets.ToString();
    bytes = text.size() * 2;
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PropertyText_Write)->Unit(benchmark::kMillisecond);

void BM_PropertyText_Read(benchmark::State& state) {
  const std::wstring text = TheSets().ToString();
  for (auto _ : state) {
    Sets sets;
    benchmark::DoNotOptimize(sets.FromString(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_PropertyText_Read)->Unit(benchmark::kMillisecond);

void BM_Stream_Write(benchmark::State& state) {
  const std::vector<NarrowRecord> sets = NarrowSets(TheSets());
  size_t bytes = 0;
  for (auto _ : state) {
    const Stream stream = WriteStream(sets);
    bytes = stream.GetText().size();
    benchmark::DoNotOptimize(stream.GetText().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Stream_Write)->Unit(benchmark::kMillisecond);

void BM_Stream_Read(benchmark::State& state) {
  const std::string text = WriteStream(NarrowSets(TheSets())).GetText();
  for (auto _ : state) {
    const Stream stream(text);
    benchmark::DoNotOptimize(ReadRecords(stream));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Stream_Read)->Unit(benchmark::kMillisecond);

}  // namespace
