// The stream form of the element identifier (keys of the building-services
// table) and of the element list (keys of the linker-element table): one
// "EL" record holding one "E" record per element, each the element's own
// record, from which reading rebuilds the element's class.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/ElementID.h"
#include "Types/Elements/ElementList.h"
#include "Types/Elements/ITMLElement.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/MEPKeyIndex.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {

namespace {

namespace key = Wrenlib::TML::mep_key;
namespace values = Wrenlib::TML::values;
using Wrenlib::TML::Stream;

// Positions in the linker-element table. "cel" and "ce" are the older names
// of "EL" and "E": read, never written.
enum ListKey : int {
  kOldList = 0,   // "cel"
  kOldEntry = 1,  // "ce"
  kList = 2,      // "EL"
  kEntry = 3,     // "E"
};

// More than the bytes of a record's header: "{", a key of up to two
// characters, ":", up to 20 digits and "}".
constexpr std::size_t kHeaderRoom = 32;

}  // namespace

Stream ElementID::toStream() const {
  Stream out;
  values::WriteGuid(out, "I", guid);
  values::WriteInt(out, "i", index);
  return out;
}

bool ElementID::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    if (found.index == key::I) {
      guid = values::ReadGuid(found);
    } else if (found.index == key::i) {
      index = stream.ReadInt(found.end);
    }
  });
}

Stream TMLElementList::toStream() const {
  // The elements' records first, so that the list's text is built in
  // buffers of their final size: a list of thousands of elements would
  // otherwise be copied again each time its buffer grows.
  std::vector<Stream> records;
  records.reserve(elements.size());
  std::size_t size = 0;
  for (const auto& entry : elements) {  // key order: identifier bytes ascending
    records.push_back(entry.second->toStream());
    size += records.back().GetText().size() + kHeaderRoom;
  }
  std::string buffer;
  buffer.reserve(size);
  Stream entries(std::move(buffer));
  for (const Stream& record : records) entries.WriteRecord("E", record.GetText());
  buffer.clear();
  buffer.reserve(entries.GetText().size() + kHeaderRoom);
  Stream out(std::move(buffer));
  out.WriteRecord("EL", entries.GetText());
  return out;
}

bool TMLElementList::fromStream(const Stream& stream) {
  elements.clear();
  loaded = false;
  // An empty text is an empty list. A stream with text has no size apart
  // from its text, and its cursor stands at 0 and at the end only then.
  if (stream.GetCursor() == 0 && stream.AtEnd()) {
    loaded = true;
    return true;
  }
  const Wrenlib::TML::KeywordsA& table = Wrenlib::TML::LinkerElementKeywords();
  // The first list record from the cursor; the records before it and any
  // later list record are not read.
  for (;;) {
    const Stream::block found = stream.Find(table, true);
    if (found.index == -1 && stream.AtEnd()) return true;  // no list record
    if (found.index != kList && found.index != kOldList) continue;
    const std::unique_ptr<Stream> list = found.ReadStream<Stream>();
    if (!list) return true;
    values::ReadRecords(*list, table, [&](const Stream::block& entry) {
      if (entry.index != kEntry && entry.index != kOldEntry) return;
      // The text names the element's class; an element whose reader
      // refuses its record is left out, the others are still read.
      std::string text = entry.ReadString();
      const std::shared_ptr<ITMLElement> element = ITMLElement::clone(VELGUID(), text);
      if (element->fromStream(Stream(std::move(text)))) add(element);
    });
    loaded = true;
    return true;
  }
}

}  // namespace TypesDll
