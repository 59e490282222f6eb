// Typed, named parameters of host elements and of macros.
//
// An Entity is one parameter: a value of integer, real or text kind (all
// three slots exist at once; valueType says which one is the value), its
// descriptive texts and three flags. Entities is an ordered list of them,
// keyed by the pair (name, parameterType); duplicates of a key are allowed
// and look-ups find the first. Texts are byte strings, compared byte for
// byte.
//
// Binary form (in a MEMBuffer, little-endian; a text is the buffer's narrow
// text record: 32-bit byte count, then the bytes):
//   Entity    name, description, group (texts), valueType (int32),
//             parameterType (text), readOnly, visible, flagAV (one byte
//             each), then the value by kind: 0 int32, 1 double, 2 text,
//             any other kind nothing.
//   Entities  the entry count (uint64), then each entry's record in order.
//
// The keyword-stream forms (toStream, fromStream) are defined with the
// stream code in Wrenlib; each fromStream clears the record first.
//
// Plain values without locks: one thread at a time per object (reading a
// buffer moves its read position, see MEMBuffer).
#ifndef TYPES_ELEMENTS_PARAMETERS_H_
#define TYPES_ELEMENTS_PARAMETERS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Types/Base/MemBuffer.h"
#include "Types/Elements/StreamForward.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace Parameters {

class TYPES_API Entity {
 public:
  // The value kinds; any other number means the parameter has no value.
  enum ValueType : int32_t { eInteger = 0, eDouble = 1, eString = 2 };

  int32_t getIntegerValue() const { return intValue; }
  double getDoubleValue() const { return doubleValue; }
  const std::string& getStringValue() const { return stringValue; }

  // The value by kind: 0 the integer in decimal; 1 the real as "%f" prints
  // it in the "C" locale (six decimals); 2 the text; any other kind "".
  std::string getValueAsString() const;

  // Equal name, description, group, valueType and parameterType, and then
  // the value of that kind (a real by ==, so NaN equals nothing and 0.0
  // equals -0.0; no value for other kinds). The flags and the two slots
  // that are not the value are never compared.
  bool operator==(const Entity& other) const;
  bool operator!=(const Entity& other) const { return !(*this == other); }

  // Copies the three value slots into `target`; its texts, kind and flags
  // stay.
  void merge(Entity& target) const;

  // Back to a new parameter's values.
  void clear();

  // Appends the record at the buffer's write end. False when memory cannot
  // be had (the buffer may then hold part of the record).
  bool save(MEMBuffer& buffer) const;
  // Reads one record from the buffer's read position. At the first item
  // that is not all there it gives false: the items before it keep their
  // new values, the rest their old ones. Only the slot of the kind read is
  // set; a kind without a value reads nothing more and gives true.
  bool load(const MEMBuffer& buffer);

  // "<dialog text 81>: <name> <dialog text 141>: <value> (<parameterType>,
  // visible)" or "..., not visible)". The dialog texts come from the host
  // (empty while it has not set its text hook).
  std::string getToolTipText() const;

  // The stream form (defined with the stream code).
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  std::string name;                            // "n"
  std::string description;                     // "d"
  std::string group = std::string(1, '\xFF');  // "XC_G": 0xFF (-1) is no group
  int32_t valueType = eDouble;                 // "XC_ST"
  std::string parameterType;                   // "XC_PT"
  int32_t intValue = 0;                        // "XC_IV"
  double doubleValue = 0.0;                    // "XC_DV"
  std::string stringValue;                     // "XC_SV"
  uint8_t readOnly = 0;                        // "XC_RO"
  uint8_t visible = 1;                         // "XC_U"
  uint8_t flagAV = 0;                          // "XC_AV"
};

class TYPES_API Entities : public std::vector<Entity> {
 public:
  // The first entry with the key's name and parameterType; null when none.
  // Valid until the list changes.
  Entity* find(const Entity& key);
  const Entity* find(const Entity& key) const;
  Entity* find(const std::string& name, const std::string& parameterType);
  const Entity* find(const std::string& name, const std::string& parameterType) const;

  // For each entry in order, merges its values into the first entry of
  // `target` with the same key; entries without one are skipped, `target`
  // never gains entries.
  void merge(Entities& target) const;

  // Same count and equal entries position by position.
  bool operator==(const Entities& other) const;
  bool operator!=(const Entities& other) const { return !(*this == other); }

  // Empties the buffer (as its clear does), then writes the count and every
  // entry; false at the first entry that cannot be written.
  bool save(MEMBuffer& buffer) const;
  // Empties the list and reads a list from the read position. False with an
  // empty list when the count is not all there or announces more entries
  // than the bytes left can hold (every record takes at least 23 bytes);
  // otherwise the list gets the count of new parameters, loaded in order,
  // and a failing entry gives false with the entries after it still new.
  bool load(const MEMBuffer& buffer);
};

// A parameter of a macro: the parameter itself and the macro's data.
class TYPES_API MacroParameter : public Entity {
 public:
  // Clears the parameter part and sets every macro field to zero or empty.
  void clear();

  // The stream form (defined with the stream code); the parameter part
  // travels as a nested record under "P".
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  int32_t macroType = 0;    // "T"
  uint32_t macroFlags = 0;  // "F"
  double minimum = 0.0;     // "XC_MI"
  double maximum = 0.0;     // "XC_MA"
  std::string macroName;    // "n" at macro level
};

// A named list of macro parameters.
class TYPES_API AliasParameters {
 public:
  // Empties every text (the description included), sets aliasType to 0 and
  // empties the list, so that a record read into a used object keeps no
  // earlier value.
  void clear();

  // The stream form (defined with the stream code).
  Wrenlib::TML::Stream toStream() const;
  bool fromStream(const Wrenlib::TML::Stream& stream);

  std::string description;                 // "D"
  std::string name;                        // "n"
  int32_t aliasType = 0;                   // "T"
  std::string valueText;                   // "XC_V"
  std::vector<MacroParameter> parameters;  // one "P" each
};

}  // namespace Parameters
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_PARAMETERS_H_
