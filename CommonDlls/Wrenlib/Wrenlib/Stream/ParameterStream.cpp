// The stream form of the parameters: a typed parameter, a macro parameter
// wrapping one and a named list of macro parameters. Keys come from the
// building-services table.
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "Types/Elements/Parameters.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/Stream.h"
#include "Wrenlib/Stream/internal/MEPKeyIndex.h"
#include "Wrenlib/Stream/internal/RecordValues.h"

namespace TypesDll {
namespace Parameters {

namespace {

namespace key = Wrenlib::TML::mep_key;
namespace values = Wrenlib::TML::values;
using Wrenlib::TML::Stream;

// The macro flags as the unsigned decimal text they are written in.
void WriteUnsigned(Stream& out, const std::string& name, uint32_t value) {
  char digits[16];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.WriteRecord(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// The macro flags back from their text. Flags of 2^31 and more are written
// as unsigned numbers and older records hold them as negative ones, so every
// decimal from -2^31 to 2^32 - 1 gives its low 32 bits; any other value
// reads as 0.
uint32_t ReadUnsigned(const Stream& stream, const Stream::block& found) {
  const int64_t value = stream.ReadInt64(found.end);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max()) {
    return 0;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

Stream Entity::toStream() const {
  Stream out;
  out.Write("n", name);
  out.Write("d", description);
  out.Write("XC_G", group);
  values::WriteInt(out, "XC_ST", valueType);
  out.Write("XC_PT", parameterType);
  switch (valueType) {
    case eInteger:
      values::WriteInt(out, "XC_IV", intValue);
      break;
    case eDouble:
      values::WriteDouble(out, "XC_DV", doubleValue);
      break;
    case eString:
      out.Write("XC_SV", stringValue);
      break;
    default:
      break;  // no value
  }
  values::WriteBool(out, "XC_RO", readOnly != 0);
  values::WriteBool(out, "XC_U", visible != 0);
  values::WriteBool(out, "XC_AV", flagAV != 0);
  return out;
}

bool Entity::fromStream(const Stream& stream) {
  clear();
  // Every value record present is taken, whatever the value type says.
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::n:
        name = found.ReadString();
        break;
      case key::d:
        description = found.ReadString();
        break;
      case key::XC_G:
        group = found.ReadString();
        break;
      case key::XC_ST:
        valueType = stream.ReadInt(found.end);
        break;
      case key::XC_PT:
        parameterType = found.ReadString();
        break;
      case key::XC_IV:
        intValue = stream.ReadInt(found.end);
        break;
      case key::XC_DV:
        doubleValue = values::ReadDouble(found);
        break;
      case key::XC_SV:
        stringValue = found.ReadString();
        break;
      case key::XC_RO:
        readOnly = found.ReadBool();
        break;
      case key::XC_U:
        visible = found.ReadBool();
        break;
      case key::XC_AV:
        flagAV = found.ReadBool();
        break;
      default:
        break;  // skipped by the block
    }
  });
}

Stream MacroParameter::toStream() const {
  Stream out;
  values::WriteNested(out, "P", static_cast<const Entity&>(*this));
  values::WriteInt(out, "T", macroType);
  WriteUnsigned(out, "F", macroFlags);
  values::WriteDouble(out, "XC_MI", minimum);
  values::WriteDouble(out, "XC_MA", maximum);
  out.Write("n", macroName);
  return out;
}

bool MacroParameter::fromStream(const Stream& stream) {
  clear();
  Entity& parameter = *this;
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::P:
        values::ReadNested(found, parameter);
        break;
      case key::T:
        macroType = stream.ReadInt(found.end);
        break;
      case key::F:
        macroFlags = ReadUnsigned(stream, found);
        break;
      case key::XC_MI:
        minimum = values::ReadDouble(found);
        break;
      case key::XC_MA:
        maximum = values::ReadDouble(found);
        break;
      case key::n:
        macroName = found.ReadString();
        break;
      default:
        break;  // skipped by the block
    }
  });
}

Stream AliasParameters::toStream() const {
  Stream out;
  out.Write("n", name);
  out.Write("D", description);
  values::WriteInt(out, "T", aliasType);
  out.Write("XC_V", valueText);
  for (const MacroParameter& parameter : parameters) values::WriteNested(out, "P", parameter);
  return out;
}

bool AliasParameters::fromStream(const Stream& stream) {
  clear();
  return values::ReadRecords(stream, Wrenlib::TML::MEPKeywords(), [&](const Stream::block& found) {
    switch (found.index) {
      case key::n:
        name = found.ReadString();
        break;
      case key::D:
        description = found.ReadString();
        break;
      case key::T:
        aliasType = stream.ReadInt(found.end);
        break;
      case key::XC_V:
        valueText = found.ReadString();
        break;
      case key::P: {
        MacroParameter parameter;
        values::ReadNested(found, parameter);
        parameters.push_back(std::move(parameter));
        break;
      }
      default:
        break;  // skipped by the block
    }
  });
}

}  // namespace Parameters
}  // namespace TypesDll
