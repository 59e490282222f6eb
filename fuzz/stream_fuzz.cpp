// The keyword-tagged stream on any text: read with every keyword table, no
// crash, no read outside the text, and every Find either ends the stream or
// moves the cursor forward (so reading takes time linear in the text per
// nesting level). Then the input is cut into records of known keys and
// arbitrary values: writing them and reading them back gives each key's
// index and each value's bytes in order, and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"

namespace {

using Wrenlib::TML::KeywordsA;
using Wrenlib::TML::Stream;

const Wrenlib::Net::Keywords& NetTable() {
  static const Wrenlib::Net::Keywords table;
  return table;
}

std::vector<const KeywordsA*> Tables() {
  namespace TML = Wrenlib::TML;
  return {&TML::LinkerElementKeywords(),
          &TML::MEPKeywords(),
          &TML::LightingPlanKeywords(),
          &NetTable(),
          &TML::ItemClassificationKeywords(),
          &TML::OpenersKeywords(),
          &TML::IpcKeywords()};
}

// Reads every record the common way, decoding each known value by one of the
// readers (chosen by the index) and descending into nested values.
void ReadAll(const Stream& stream, const KeywordsA& table, int depth) {
  const std::string& text = stream.GetText();
  std::size_t finds = 0;
  for (;;) {
    const std::uint64_t before = stream.GetCursor();
    const auto block = stream.Find(table, true);
    Check(++finds <= text.size() + 1, "Find advances");
    if (block.index == -1 && stream.AtEnd()) return;
    Check(stream.GetCursor() > before || before >= text.size(), "cursor moves forward");
    Check(block.end >= stream.GetCursor(), "value ends after its header");
    if (block.index == -1) continue;
    switch (block.index % 5) {
      case 0:
        stream.ReadInt(block.end);
        break;
      case 1:
        stream.ReadInt64(block.end);
        break;
      case 2:
        block.ReadBool();
        break;
      case 3: {
        const std::string_view view = block.ReadView();
        Check(view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size(),
              "value inside the text");
        break;
      }
      default:
        if (depth < 4) {
          const auto sub = block.ReadStream<Stream>();
          Check(sub != nullptr, "sub-stream of the stream's class");
          ReadAll(*sub, table, depth + 1);
        }
        break;
    }
  }
}

// The keys of a table in index order.
template <class Table>
std::vector<std::string> KeysOf() {
  struct Exposed : Table {
    using Table::map_;
  };
  static const std::vector<std::string> keys = [] {
    const Exposed table;
    table.GetIndex(std::string());
    std::vector<std::string> list(table.map_.size());
    for (const auto& entry : table.map_) list[static_cast<std::size_t>(entry.second)] = entry.first;
    return list;
  }();
  return keys;
}

void RoundTrip(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> keys = KeysOf<TypesDll::MEP::Keywords>();
  struct Written {
    std::int32_t index;
    std::string value;
  };
  std::vector<Written> written;
  Stream out;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t index = data[at] % keys.size();
    const std::size_t length = data[at + 1] % 32;
    at += 2;
    const std::size_t take = length < size - at ? length : size - at;
    const std::string value(reinterpret_cast<const char*>(data) + at, take);
    at += take;
    // An empty value is written only by WriteRecord.
    if (value.empty() && (data[at - 1] & 1)) {
      out.Write(keys[index], value);
      continue;
    }
    out.WriteRecord(keys[index], value);
    written.push_back({static_cast<std::int32_t>(index), value});
  }
  const Stream in(out.GetText());
  for (const Written& record : written) {
    const auto block = in.Find(Wrenlib::TML::MEPKeywords(), true);
    Check(block.index == record.index, "same key");
    Check(block.ReadString() == record.value, "same value");
  }
  const auto end = in.Find(Wrenlib::TML::MEPKeywords(), true);
  Check(end.index == -1 && in.AtEnd(), "nothing else");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Stream stream(std::string(reinterpret_cast<const char*>(data), size));
  for (const KeywordsA* table : Tables()) {
    Stream copy(stream);
    ReadAll(copy, *table, 0);
  }
  RoundTrip(data, size);
  return 0;
}
