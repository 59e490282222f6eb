// The stream form of the building-services systems: connector identifiers,
// the sections of a system, systems and the system manager. Keys come from
// the building-services table.
//
// Readers keep only what a system can use: connector identifiers that are
// not valid, sections without an index and manager entries without a system
// are dropped while reading.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/Geometry.h"
#include "Types/Base/Guid.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/MEP/ConnectorID.h"
#include "Types/MEP/System.h"
#include "Types/MEP/SystemManager.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/MEPKeyIndex.h"
#include "Wrenlib/Stream/internal/PropertyText.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace MEP {

namespace {

namespace key = Wrenlib::TML::mep_key;
namespace values = Wrenlib::TML::values;
using Wrenlib::TML::Stream;

// A section's double when it is farther than the tolerance from zero;
// nothing otherwise (it reads back as 0).
void WriteUnlessNearZero(Stream& out, const std::string& name, double value) {
  if (std::fabs(value) > TRSm6) values::WriteDouble(out, name, value);
}

// "1" for a set flag; nothing for a clear one.
void WriteFlag(Stream& out, const std::string& name, bool flag) {
  if (flag) out.WriteRecord(name, "1");
}

// One `name` record holding one `entry` record per item, in order, each the
// item's own record; written in every case, with length 0 for no items.
template <class Item>
void WriteList(Stream& out, const std::string& name, const std::string& entry,
               const std::vector<Item>& items) {
  Stream list;
  for (const Item& item : items) values::WriteNested(list, entry, item);
  out.WriteRecord(name, list.GetText());
}

// Calls `read` with every record of index `entry` inside the value of
// `found`; records of other keys are skipped.
template <class Read>
void ForEachEntry(const Stream::block& found, int entry, Read&& read) {
  const std::unique_ptr<Stream> list = found.ReadStream<Stream>();
  if (!list) return;
  values::ReadRecords(*list, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& item) {
    if (item.index == entry) read(item);
  });
}

// Appends the valid connector identifiers of the `entry` records in the
// value of `found` to `ids`.
void ReadConnectorIDs(const Stream::block& found, int entry, std::vector<ConnectorID>& ids) {
  ForEachEntry(found, entry, [&](const Stream::block& item) {
    ConnectorID id;
    values::ReadNested(item, id);
    if (id.isValid()) ids.push_back(id);
  });
}

}  // namespace

// ---- connector identifier

Stream ConnectorID::toStream() const {
  Stream out;
  values::WriteInt(out, "m", model);
  values::WriteInt(out, "i", item);
  values::WriteInt(out, "p", port);
  return out;
}

bool ConnectorID::fromStream(const Stream& stream) {
  int32_t read_model = 0;
  int32_t read_item = 0;
  int32_t read_port = -1;
  values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::m:
        read_model = stream.ReadInt(found.end);
        break;
      case key::i:
        read_item = stream.ReadInt(found.end);
        break;
      case key::p:
        read_port = stream.ReadInt(found.end);
        break;
      default:
        break;  // skipped by the block
    }
  });
  set(read_model, read_item, read_port);
  return true;
}

// ---- section

Stream System::Section::toStream() const {
  Stream out;
  if (!connectors.empty()) WriteList(out, "SR", "Li", connectors);
  if (!secondList.empty()) WriteList(out, "CE", "Li", secondList);
  WriteUnlessNearZero(out, "fe", fe);
  WriteUnlessNearZero(out, "fu", fu);
  WriteUnlessNearZero(out, "ew", width);
  WriteUnlessNearZero(out, "ed", height);
  if (index >= 0) values::WriteInt(out, "si", index);
  if (profile != ProfileType(-1)) values::WriteInt(out, "PT", profile);
  WriteFlag(out, "hl", hl);
  WriteFlag(out, "wl", wl);
  WriteFlag(out, "cq", startsAtBase);
  return out;
}

bool System::Section::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::SR:
        ReadConnectorIDs(found, key::Li, connectors);
        break;
      case key::CE:
        ReadConnectorIDs(found, key::Li, secondList);
        break;
      case key::fe:
        fe = values::ReadDouble(found);
        break;
      case key::fu:
        fu = values::ReadDouble(found);
        break;
      case key::ew:
        width = values::ReadDouble(found);
        break;
      case key::ed:
        height = values::ReadDouble(found);
        break;
      case key::si:
        index = stream.ReadInt(found.end);
        break;
      case key::PT:
        profile = ProfileType(stream.ReadInt(found.end));
        break;
      // Flags are read as numbers: any number but 0 sets them ("true" does
      // not).
      case key::hl:
        hl = stream.ReadInt(found.end) != 0;
        break;
      case key::wl:
        wl = stream.ReadInt(found.end) != 0;
        break;
      case key::cq:
        startsAtBase = stream.ReadInt(found.end) != 0;
        break;
      default:
        break;  // skipped by the block
    }
  });
}

// ---- system

Stream System::toStream() const {
  Stream out;
  values::WriteGuid(out, "I", guid);
  values::WriteInt(out, "TS", stamp.value);
  out.Write("n", Convert::internal::EncodeUtf8(name.c_str()));
  out.Write("d", Convert::internal::EncodeUtf8(description.c_str()));
  values::WriteInt(out, "o", domain);
  values::WriteInt(out, "SC", systemType);
  values::WriteGuid(out, "t", systemTypeID);
  if (!propertySets.Empty()) {
    out.Write("PS", Convert::internal::EncodeUtf8(propertySets.ToString().c_str()));
  }
  values::WriteInt(out, "ne", ne);
  values::WriteInt(out, "nen", nen);
  values::WriteInt(out, "ss", ss);
  values::WriteInt(out, "nfs", nextSectionIndex);
  values::WriteDouble(out, "inT", inT);
  values::WriteDouble(out, "outT", outT);
  WriteList(out, "rgss", "rgs", sections);
  WriteList(out, "bcIDs", "bcID", baseConnectors);
  return out;
}

bool System::fromStream(const Stream& stream) {
  // clear keeps the identifier, the stamp, the model, "inT" and "outT", and
  // makes the cached leaf sets stale.
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::I:
        guid = values::ReadGuid(found);
        break;
      case key::TS:
        stamp.value = stream.ReadInt(found.end);
        break;
      case key::n:
        name = Convert::internal::DecodeNarrow(found.ReadString().c_str());
        break;
      case key::d:
        description = Convert::internal::DecodeNarrow(found.ReadString().c_str());
        break;
      case key::o:
        domain = Domain(stream.ReadInt(found.end));
        break;
      case key::SC:
        systemType = SystemTypes::Type(stream.ReadInt(found.end));
        break;
      case key::t:
        // Only the 22-character compact form; any other length is ignored.
        values::ReadCompactGuid(found, systemTypeID);
        break;
      case key::PS:
        // The reader that lets running out of memory through: sets that
        // cannot be read for want of memory are no record without sets.
        TypesDll::Property::ReadSets(propertySets,
                                     Convert::internal::DecodeNarrow(found.ReadString().c_str()));
        break;
      case key::ne:
        ne = stream.ReadInt(found.end);
        break;
      case key::nen:
        nen = stream.ReadInt(found.end);
        break;
      case key::ss:
        ss = stream.ReadInt(found.end);
        break;
      case key::nfs:
        nextSectionIndex = stream.ReadInt(found.end);
        break;
      case key::inT:
        inT = values::ReadDouble(found);
        break;
      case key::outT:
        outT = values::ReadDouble(found);
        break;
      case key::rgss:
        ForEachEntry(found, key::rgs, [&](const Stream::block& item) {
          Section section;
          values::ReadNested(item, section);
          if (section.index != -1) sections.push_back(std::move(section));
        });
        break;
      case key::bcIDs:
        ReadConnectorIDs(found, key::bcID, baseConnectors);
        break;
      default:
        break;  // skipped by the block
    }
  });
}

// ---- system manager

Stream SystemManager::toStream() const {
  Stream entries;
  for (const auto& entry : systems) {  // key order: identifier bytes ascending
    // An entry without a system has nothing to store; its reader would drop
    // it anyway.
    if (!entry.second) continue;
    Stream fields;
    values::WriteGuid(fields, "I", entry.first);
    values::WriteNested(fields, "S", *entry.second);
    entries.WriteRecord("Li", fields.GetText());
  }
  Stream out;
  out.WriteRecord("SS", entries.GetText());
  return out;
}

bool SystemManager::fromStream(const Stream& stream, int model_value) {
  // The manager's own model stays; the systems read are of `model_value`.
  systems.clear();
  connectorLists.clear();
  values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    if (found.index != key::SS) return;
    ForEachEntry(found, key::Li, [&](const Stream::block& item) {
      VELGUID id;
      std::shared_ptr<System> system;
      const std::unique_ptr<Stream> fields = item.ReadStream<Stream>();
      if (!fields) return;
      values::ReadRecords(*fields, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& field) {
        if (field.index == key::I) {
          id = values::ReadGuid(field);
        } else if (field.index == key::S) {
          system = std::make_shared<System>(model_value);
          values::ReadNested(field, *system);
        }
      });
      // An entry without a system is skipped: the map holds systems only.
      // A repeated identifier keeps the system read first.
      if (system) systems.emplace(id, std::move(system));
    });
  });
  // A system stored without its own identifier takes the one it is filed
  // under, stamped now.
  for (auto& entry : systems) {
    if (entry.second->guid.empty()) entry.second->init(entry.first, nullptr);
  }
  return true;
}

}  // namespace MEP
}  // namespace TypesDll
