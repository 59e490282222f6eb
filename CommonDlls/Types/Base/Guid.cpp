#include "Types/Base/Guid.h"

#include <cstdio>

#include "Types/Base/GuidConvert.h"
#include "Types/Base/internal/GuidConvert.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Platform/internal/GuidGenerator.h"

namespace TypesDll {
namespace {

uint64_t ReadLittleEndian64(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int k = 7; k >= 0; --k) value = (value << 8) | bytes[k];
  return value;
}

void WriteLittleEndian64(uint64_t value, uint8_t* bytes) {
  for (int k = 0; k < 8; ++k) {
    bytes[k] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

}  // namespace

VELGUID VELGUID::generate() {
  VELGUID guid;  // Zero, so a failing generator leaves the empty identifier.
  platform::CreateGuid(guid.data);
  return guid;
}

// The readers of a text are StringToGUID with its guard as their own: they
// never raise, and inside another operation running out of memory goes on
// to that operation's guard.
VELGUID VELGUID::generate(const std::string& text) { return Convert::GUID::StringToGUID(text); }

const VELGUID& VELGUID::getEmpty() {
  static const VELGUID empty;
  return empty;
}

bool VELGUID::empty() const { return *this == getEmpty(); }

VELGUID VELGUID::clone(int n) const {
  VELGUID copy(*this);
  const auto addend = static_cast<uint32_t>(n);
  for (int k = 0; k < 4; ++k) {
    copy.data[k] = static_cast<uint8_t>(copy.data[k] + ((addend >> (8 * k)) & 0xFF));
  }
  return copy;
}

VELGUID& VELGUID::operator=(const std::string& text) {
  boost::uuids::uuid::operator=(Convert::GUID::StringToGUID(text));
  return *this;
}

VELGUID& VELGUID::operator=(const std::wstring& text) {
  boost::uuids::uuid::operator=(Convert::GUID::StringToGUID(text));
  return *this;
}

std::string VELGUID::ToCompactString() const {
  if (empty()) return std::string();
  return Convert::GUID::GUIDToString(*this, Convert::GUID::eGuidCompact);
}

std::wstring VELGUID::ToCompactWString() const {
  return Convert::GUID::GUIDToWString(*this, Convert::GUID::eGuidCompact);
}

std::string VELGUID::ToIntBasedString() const {
  char text[40];
  std::snprintf(text, sizeof text, "%llx;%llx",
                static_cast<unsigned long long>(ReadLittleEndian64(data)),
                static_cast<unsigned long long>(ReadLittleEndian64(data + 8)));
  return text;
}

// Under their own guard: a text that could not be read for want of memory
// gives false, never the empty identifier as the text's value.
bool VELGUID::FromCompactString(const std::string& text) {
  if (text.size() != 22) return false;
  return internal::OrOnExceptionInMemory(false, [&] {
    *this = text;
    return !empty();
  });
}

bool VELGUID::FromCompactString(const std::wstring& text) {
  if (text.size() != 22) return false;
  return internal::OrOnExceptionInMemory(false, [&] {
    *this = text;
    // The value alone cannot tell a malformed text from the all-zero compact
    // form (both give the empty identifier), so the text itself is checked.
    return Convert::GUID::IsCompactGuidText(text);
  });
}

bool VELGUID::FromIntBasedString(const std::string& text) {
  unsigned long long low = 0;
  unsigned long long high = 0;
  const int read = std::sscanf(text.c_str(), "%llx;%llx", &low, &high);
  if (read >= 1) WriteLittleEndian64(low, data);
  if (read >= 2) WriteLittleEndian64(high, data + 8);
  return read == 2;
}

}  // namespace TypesDll
