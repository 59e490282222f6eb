// The stream form of the building-services connector elements and of the
// records they carry: the trade records (piping, HVAC, electrical, cable tray
// and conduit), the electrical load classification with its parameter
// elements and the demand factors. Keys come from the building-services
// table.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Types/Base/Convert.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/MEP/ConnectorElement.h"
#include "Types/MEP/ConnectorElementParams.h"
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

// One optional value of a trade record: its key, the key's index and the
// member that holds it. A record's fields, in the order they are written,
// make its whole stream form.
template <class Record>
struct Field {
  // The key text WriteFields writes; it must be the text whose table position is `index`, or the
  // value would be read back into another field.
  const char* name;
  int index;
  // A pointer to the record's optional member; its value type picks the WriteValue and ReadValue
  // overloads through std::visit.
  std::variant<std::optional<double> Record::*, std::optional<int32_t> Record::*,
               std::optional<bool> Record::*>
      member;
};

// One overload per value type a field may hold, so the generic lambdas in WriteFields and
// ReadField resolve at compile time for each member type.
void WriteValue(Stream& out, const char* name, double value) {
  values::WriteDouble(out, name, value);
}
void WriteValue(Stream& out, const char* name, int32_t value) {
  values::WriteInt(out, name, value);
}
void WriteValue(Stream& out, const char* name, bool value) { values::WriteBool(out, name, value); }

// The stream argument goes unused for doubles and bools; every overload takes it so that ReadField
// can call them all the same way.
void ReadValue(const Stream&, const Stream::block& found, std::optional<double>& value) {
  value = values::ReadDouble(found);
}
// Integers are read by the stream at found.end, as everywhere in this file, while doubles and
// bools are read by the block.
void ReadValue(const Stream& stream, const Stream::block& found, std::optional<int32_t>& value) {
  value = stream.ReadInt(found.end);
}
void ReadValue(const Stream&, const Stream::block& found, std::optional<bool>& value) {
  value = found.ReadBool();
}

// Appends a record for each field that holds a value, in field order.
template <class Record, std::size_t N>
void WriteFields(Stream& out, const Record& record, const Field<Record> (&fields)[N]) {
  // An unset optional writes nothing, so the stream holds only the fields with values. For
  // example, a piping record with only X_D and X_L set gives two records, "X_D" then "X_L".
  for (const Field<Record>& field : fields) {
    std::visit(
        [&](auto member) {
          if (const auto& value = record.*member) WriteValue(out, field.name, *value);
        },
        field.member);
  }
}

// Reads the field that `found` names into `record`; false when no field has
// that key.
template <class Record, std::size_t N>
bool ReadField(const Stream& stream, const Stream::block& found, Record& record,
               const Field<Record> (&fields)[N]) {
  for (const Field<Record>& field : fields) {
    // A linear search of the table for each block; the loop stops at the first field with that
    // index.
    if (field.index != found.index) continue;
    std::visit([&](auto member) { ReadValue(stream, found, record.*member); }, field.member);
    return true;
  }
  // False for keys outside the table. ReadFields and the electrical reader drop this result, so
  // such blocks are simply passed over.
  return false;
}

// The reader of a record made of fields alone: clear, then every field the
// stream holds (a later record of a key wins).
template <class Record, std::size_t N>
bool ReadFields(const Stream& stream, Record& record, const Field<Record> (&fields)[N]) {
  record.clear();
  // The MEP keyword table turns each key text into found.index, which ReadField compares with the
  // fields' indices.
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    ReadField(stream, found, record, fields);
  });
}

using Piping = ConnectorElementPipingParams;
// Table order is write order. "FL" here is the piping record's own field, read inside the nested
// "P_PP" record, whereas at the connector level "FL" is skipped.
const Field<Piping> kPipingFields[] = {
    {"X_D", key::X_D, &Piping::X_D},    {"X_ID", key::X_ID, &Piping::X_ID},
    {"X_L", key::X_L, &Piping::X_L},    {"X_AD", key::X_AD, &Piping::X_AD},
    {"X_FF", key::X_FF, &Piping::X_FF}, {"X_PF", key::X_PF, &Piping::X_PF},
    {"X_PD", key::X_PD, &Piping::X_PD}, {"X_DL", key::X_DL, &Piping::X_DL},
    {"X_A", key::X_A, &Piping::X_A},    {"X_FU", key::X_FU, &Piping::X_FU},
    {"X_EL", key::X_EL, &Piping::X_EL}, {"X_FC", key::X_FC, &Piping::X_FC},
    {"X_FD", key::X_FD, &Piping::X_FD}, {"X_FL", key::X_FL, &Piping::X_FL},
    {"X_J", key::X_J, &Piping::X_J},    {"X_G", key::X_G, &Piping::X_G},
    {"X_CR", key::X_CR, &Piping::X_CR}, {"X_U", key::X_U, &Piping::X_U},
    {"X_AC", key::X_AC, &Piping::X_AC}, {"FL", key::FL, &Piping::FL},
    {"X_SP", key::X_SP, &Piping::X_SP},
};

// "SC", "PT", "CH" and "X_D" are the HVAC record's own values.
using Hvac = ConnectorElementHvacParams;
// Fifteen fields, written in this order. The HVAC record has no "X_L" or "X_ID", so those keys
// inside "P_HP" are passed over.
const Field<Hvac> kHvacFields[] = {
    {"X_PF", key::X_PF, &Hvac::X_PF}, {"X_FF", key::X_FF, &Hvac::X_FF},
    {"X_PD", key::X_PD, &Hvac::X_PD}, {"X_LC", key::X_LC, &Hvac::X_LC},
    {"X_A", key::X_A, &Hvac::X_A},    {"X_CW", key::X_CW, &Hvac::X_CW},
    {"CH", key::CH, &Hvac::CH},       {"X_D", key::X_D, &Hvac::X_D},
    {"SC", key::SC, &Hvac::SC},       {"PT", key::PT, &Hvac::PT},
    {"X_FC", key::X_FC, &Hvac::X_FC}, {"X_FD", key::X_FD, &Hvac::X_FD},
    {"X_LM", key::X_LM, &Hvac::X_LM}, {"X_CR", key::X_CR, &Hvac::X_CR},
    {"X_U", key::X_U, &Hvac::X_U},
};

using Electrical = ConnectorElementElectricalParams;
// "X_CL", the load classification, is not a field: it is a nested record that toStream and
// fromStream handle beside this table.
const Field<Electrical> kElectricalFields[] = {
    {"X_V", key::X_V, &Electrical::X_V},       {"X_AL", key::X_AL, &Electrical::X_AL},
    {"X_AL1", key::X_AL1, &Electrical::X_AL1}, {"X_AL2", key::X_AL2, &Electrical::X_AL2},
    {"X_AL3", key::X_AL3, &Electrical::X_AL3}, {"X_PFA", key::X_PFA, &Electrical::X_PFA},
    {"X_NP", key::X_NP, &Electrical::X_NP},    {"X_PFS", key::X_PFS, &Electrical::X_PFS},
    {"X_U", key::X_U, &Electrical::X_U},       {"X_SCM", key::X_SCM, &Electrical::X_SCM},
    {"X_B", key::X_B, &Electrical::X_B},
};

using CableTrayConduit = ConnectorElementCableTrayConduitParams;
// With none of these three set, this record streams as empty.
const Field<CableTrayConduit> kCableTrayConduitFields[] = {
    {"X_A", key::X_A, &CableTrayConduit::X_A},
    {"X_PT", key::X_PT, &CableTrayConduit::X_PT},
    {"X_U", key::X_U, &CableTrayConduit::X_U},
};

}  // namespace

// ---- trade records

Stream ConnectorElementPipingParams::toStream() const {
  Stream out;
  // Fields go out in the order of kPipingFields; the order does not matter to the reader, which
  // matches by key.
  WriteFields(out, *this, kPipingFields);
  return out;
}

bool ConnectorElementPipingParams::fromStream(const Stream& stream) {
  return ReadFields(stream, *this, kPipingFields);
}

Stream ConnectorElementHvacParams::toStream() const {
  Stream out;
  WriteFields(out, *this, kHvacFields);
  return out;
}

bool ConnectorElementHvacParams::fromStream(const Stream& stream) {
  return ReadFields(stream, *this, kHvacFields);
}

Stream ConnectorElementElectricalParams::toStream() const {
  Stream out;
  WriteFields(out, *this, kElectricalFields);
  // The load classification is written after the fields every time, nested even when it holds
  // nothing.
  values::WriteNested(out, "X_CL", X_CL);
  return out;
}

bool ConnectorElementElectricalParams::fromStream(const Stream& stream) {
  // clear leaves the load classification as it is: without "X_CL" it keeps
  // its values.
  clear();
  // One pass over the blocks: "X_CL" goes to the nested reader and every other key to the field
  // table, where unknown keys find no field.
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    if (found.index == key::X_CL) {
      values::ReadNested(found, X_CL);
    } else {
      ReadField(stream, found, *this, kElectricalFields);
    }
  });
}

Stream ConnectorElementCableTrayConduitParams::toStream() const {
  Stream out;
  WriteFields(out, *this, kCableTrayConduitFields);
  return out;
}

bool ConnectorElementCableTrayConduitParams::fromStream(const Stream& stream) {
  return ReadFields(stream, *this, kCableTrayConduitFields);
}

// ---- electrical load classification

Stream ElectricalDemandFactorValue::toStream() const {
  Stream out;
  // All three factors are written whatever their values, and the reader clears before reading, so
  // a missing key means the cleared value.
  values::WriteDouble(out, "XC_F", XC_F);
  values::WriteDouble(out, "XC_MA", XC_MA);
  values::WriteDouble(out, "XC_MI", XC_MI);
  return out;
}

bool ElectricalDemandFactorValue::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::XC_F:
        XC_F = values::ReadDouble(found);
        break;
      case key::XC_MA:
        XC_MA = values::ReadDouble(found);
        break;
      case key::XC_MI:
        XC_MI = values::ReadDouble(found);
        break;
      default:
        break;  // skipped by the block
    }
  });
}

Stream ElectricalDemandFactorDefinition::toStream() const {
  Stream out;
  out.Write("n", name);
  // `this->values` names the member list. `values::` just below still finds the namespace alias,
  // since lookup of a name followed by :: ignores data members.
  for (const ElectricalDemandFactorValue& value : this->values) {
    // One "XC_V" record per value, in list order. fromStream appends them in stream order, so the
    // order survives the round trip.
    values::WriteNested(out, "XC_V", value);
  }
  values::WriteDouble(out, "XC_AL", XC_AL);
  values::WriteInt(out, "XC_R", XC_R);
  values::WriteBool(out, "XC_IAL", XC_IAL);
  return out;
}

bool ElectricalDemandFactorDefinition::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::n:
        name = found.ReadString();
        break;
      // A fresh value for each "XC_V" block, so repeated blocks add entries rather than overwrite
      // one.
      case key::XC_V: {
        ElectricalDemandFactorValue value;
        values::ReadNested(found, value);
        this->values.push_back(value);
        break;
      }
      case key::XC_AL:
        XC_AL = values::ReadDouble(found);
        break;
      case key::XC_R:
        XC_R = stream.ReadInt(found.end);
        break;
      case key::XC_IAL:
        XC_IAL = found.ReadBool();
        break;
      default:
        break;  // skipped by the block
    }
  });
}

Stream ParamElemElectricalLoadClassification::toStream() const {
  Stream out;
  out.Write("d", name);
  values::WriteNested(out, "XC_P", parameter);
  // XC_I and XC_E go out as bools from a test against zero, so only zero versus nonzero survives.
  // For example, 2 is written as set and read back as the member's value for true.
  values::WriteBool(out, "XC_I", XC_I != 0);
  values::WriteBool(out, "XC_E", XC_E != 0);
  values::WriteInt(out, "T", T);
  values::WriteBool(out, "XC_T", XC_T);
  return out;
}

bool ParamElemElectricalLoadClassification::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::d:
        name = found.ReadString();
        break;
      case key::XC_P:
        values::ReadNested(found, parameter);
        break;
      case key::XC_I:
        XC_I = found.ReadBool();
        break;
      case key::XC_E:
        XC_E = found.ReadBool();
        break;
      case key::T:
        T = stream.ReadInt(found.end);
        break;
      case key::XC_T:
        XC_T = found.ReadBool();
        break;
      default:
        break;  // skipped by the block
    }
  });
}

Stream ElectricalLoadClassification::toStream() const {
  Stream out;
  // The seven texts are written even when empty, then the nested records, each as its own block
  // whatever it holds.
  out.Write("XC_AEL", XC_AEL);
  out.Write("XC_LSDFL", XC_LSDFL);
  out.Write("XC_N", XC_N);
  out.Write("XC_PCCL", XC_PCCL);
  out.Write("XC_PCL", XC_PCL);
  out.Write("XC_PECL", XC_PECL);
  out.Write("XC_PEL", XC_PEL);
  values::WriteNested(out, "XC_ASLPE", XC_ASLPE);
  values::WriteNested(out, "XC_DF", XC_DF);
  values::WriteNested(out, "XC_DFP", XC_DFP);
  values::WriteNested(out, "XC_ECP", XC_ECP);
  values::WriteNested(out, "XC_ELP", XC_ELP);
  // XC_SLC is the only integer here; XC_M below is written as a bool but read back as a number.
  values::WriteInt(out, "XC_SLC", XC_SLC);
  values::WriteNested(out, "XC_TCP", XC_TCP);
  values::WriteNested(out, "XC_TLP", XC_TLP);
  values::WriteBool(out, "XC_M", XC_M);
  out.Write("XC_A", XC_A);
  return out;
}

bool ElectricalLoadClassification::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::XC_AEL:
        XC_AEL = found.ReadString();
        break;
      case key::XC_LSDFL:
        XC_LSDFL = found.ReadString();
        break;
      case key::XC_N:
        XC_N = found.ReadString();
        break;
      case key::XC_PCCL:
        XC_PCCL = found.ReadString();
        break;
      case key::XC_PCL:
        XC_PCL = found.ReadString();
        break;
      case key::XC_PECL:
        XC_PECL = found.ReadString();
        break;
      case key::XC_PEL:
        XC_PEL = found.ReadString();
        break;
      case key::XC_ASLPE:
        values::ReadNested(found, XC_ASLPE);
        break;
      case key::XC_DF:
        values::ReadNested(found, XC_DF);
        break;
      case key::XC_DFP:
        values::ReadNested(found, XC_DFP);
        break;
      case key::XC_ECP:
        values::ReadNested(found, XC_ECP);
        break;
      case key::XC_ELP:
        values::ReadNested(found, XC_ELP);
        break;
      case key::XC_SLC:
        XC_SLC = stream.ReadInt(found.end);
        break;
      case key::XC_TCP:
        values::ReadNested(found, XC_TCP);
        break;
      case key::XC_TLP:
        values::ReadNested(found, XC_TLP);
        break;
      case key::XC_M:
        // Written "1" or "0" but read as a number: any number but 0 is set.
        XC_M = stream.ReadInt(found.end) != 0;
        break;
      case key::XC_A:
        XC_A = found.ReadString();
        break;
      default:
        break;  // skipped by the block
    }
  });
}

// ---- connector element

Stream ConnectorElement::toStream() const {
  Stream out;
  // The domain is written as its number first, and it also decides, below, which trade record is
  // nested.
  values::WriteInt(out, "T", domain);
  values::WriteGuid(out, "I", guid);
  values::WriteInt(out, "TS", stamp.value);
  values::WritePoint(out, "CP", origin);
  values::WritePoint(out, "X", xAxisPoint);
  values::WritePoint(out, "Y", yAxisPoint);
  values::WriteDouble(out, "W", width);
  values::WriteDouble(out, "H", height);
  // Only when hasRadius, so a connector without a radius gives no "r" record.
  if (hasRadius()) values::WriteDouble(out, "r", getRadius());
  values::WriteInt(out, "PT", profileType);
  values::WriteInt(out, "SC", systemType);
  values::WriteInt(out, "D", direction);
  // The property sets go out as one text, UTF-8 encoded; fromStream decodes it with DecodeNarrow
  // before parsing the sets.
  out.Write("PS", Convert::internal::EncodeUtf8(propertySets.ToString().c_str()));
  values::WriteInt(out, "N", number);
  // Negative NL and NP are not written, so reading such a stream leaves whatever NL and NP the
  // object already held.
  if (NL >= 0) values::WriteInt(out, "NL", NL);
  if (NP >= 0) values::WriteInt(out, "NP", NP);
  values::WriteDouble(out, "CH", CH);
  // The optional name is written only when it holds a value, UTF-8 encoded, and decoded with
  // DecodeNarrow on reading.
  if (name) out.Write("d", Convert::internal::EncodeUtf8(name->c_str()));
  // The trade record of the connector's domain, even when it holds nothing.
  switch (domain) {
    case DomainElectrical:
      values::WriteNested(out, "P_EP", electrical);
      break;
    case DomainMechanical:
      values::WriteNested(out, "P_HP", hvac);
      break;
    case DomainPiping:
      values::WriteNested(out, "P_PP", piping);
      break;
    case DomainCableTray:
      values::WriteNested(out, "P_CP", cableTray);
      break;
    case DomainConduit:
      values::WriteNested(out, "P_CO", conduit);
      break;
    // Any other domain number nests no trade record, even though the connector may hold all five.
    default:
      break;  // no trade record
  }
  return out;
}

bool ConnectorElement::fromStream(const Stream& stream) {
  // clear keeps the radius, the number, NL, NP, the state flag and the
  // property sets: a stream without their keys leaves them as they are.
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::T:
        // The number is converted as it stands; the domain read here has no bearing on which trade
        // records below are read.
        domain = Domain(stream.ReadInt(found.end));
        break;
      case key::I:
        guid = values::ReadGuid(found);
        break;
      case key::TS:
        stamp.value = stream.ReadInt(found.end);
        break;
      case key::CP:
        origin = values::ReadPoint(found);
        break;
      case key::X:
        xAxisPoint = values::ReadPoint(found);
        break;
      case key::Y:
        yAxisPoint = values::ReadPoint(found);
        break;
      case key::W:
        // Stored as it stands, not through setWidth: an electrical
        // connector keeps what its record holds.
        width = values::ReadDouble(found);
        break;
      case key::H:
        height = values::ReadDouble(found);
        break;
      case key::r:
        // Goes through setRadius rather than a plain store, unlike width and height.
        setRadius(values::ReadDouble(found));
        break;
      case key::PT:
        profileType = ProfileType(stream.ReadInt(found.end));
        break;
      case key::SC:
      // "ST" is taken as well as the "SC" that toStream writes; if both appear, the later block
      // wins.
      case key::ST:
        systemType = SystemTypes::Type(stream.ReadInt(found.end));
        break;
      case key::D:
        direction = Direction(stream.ReadInt(found.end));
        break;
      case key::PS:
        // The reader that lets running out of memory through: sets that
        // cannot be read for want of memory are no record without sets.
        TypesDll::Property::ReadSets(propertySets,
                                     Convert::internal::DecodeNarrow(found.ReadString().c_str()));
        break;
      case key::N:
        // Number, NL and NP are read as plain integers. A negative value in the stream is kept,
        // though toStream never writes a negative NL or NP.
        number = stream.ReadInt(found.end);
        break;
      case key::NL:
        NL = stream.ReadInt(found.end);
        break;
      case key::NP:
        NP = stream.ReadInt(found.end);
        break;
      case key::CH:
        CH = values::ReadDouble(found);
        break;
      case key::d:
        // The UTF-8 text written by toStream is decoded back into the name.
        name = Convert::internal::DecodeNarrow(found.ReadString().c_str());
        break;
      // Every trade record is read, whatever the domain.
      case key::P_PP:
        values::ReadNested(found, piping);
        break;
      case key::P_HP:
        // The nested reader gets only the inner record, so its "SC", "PT" and "CH" fill the HVAC
        // record and never the connector's own values of those keys.
        values::ReadNested(found, hvac);
        break;
      case key::P_EP:
        values::ReadNested(found, electrical);
        break;
      case key::P_CP:
        values::ReadNested(found, cableTray);
        break;
      case key::P_CO:
        values::ReadNested(found, conduit);
        break;
      default:
        break;  // "VP", "FL" and unknown keys: skipped by the block
    }
  });
}

}  // namespace MEP
}  // namespace TypesDll
