// Identifier text parsers on any text: no crash, and whatever is read back
// in, written in every form and read again, gives the same identifier.
// The input is tried as narrow text, as the same bytes widened one by one,
// and as UTF-16LE units.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "Types/Base/Guid.h"
#include "Types/Base/GuidConvert.h"

namespace {

namespace GUID = TypesDll::Convert::GUID;
using TypesDll::VELGUID;

bool Same(const boost::uuids::uuid& a, const boost::uuids::uuid& b) {
  return std::memcmp(a.data, b.data, 16) == 0;
}

// Every form of a read identifier reads back as the same identifier (the
// empty one has no narrow compact text).
void CheckRoundTrip(const VELGUID& guid) {
  for (int format = 0; format <= 2; ++format) {
    const auto f = static_cast<GUID::eGuidFormat>(format);
    Check(Same(GUID::StringToGUID(GUID::GUIDToString(guid, f)), guid), "narrow form round trip");
    Check(Same(GUID::StringToGUID(GUID::GUIDToWString(guid, f)), guid), "wide form round trip");
  }
  Check(GUID::GUIDToString(guid, static_cast<GUID::eGuidFormat>(3)).empty(), "unknown format");
  if (guid.empty()) {
    Check(guid.ToCompactString().empty(), "empty identifier has no narrow compact text");
  } else {
    VELGUID compact;
    Check(compact.FromCompactString(guid.ToCompactString()) && Same(compact, guid),
          "compact round trip");
  }
  VELGUID wide_compact;
  Check(wide_compact.FromCompactString(guid.ToCompactWString()) && Same(wide_compact, guid),
        "wide compact round trip");
  VELGUID from_int;
  Check(from_int.FromIntBasedString(guid.ToIntBasedString()) && Same(from_int, guid),
        "int form round trip");
}

void CheckWide(const std::wstring& text) {
  const VELGUID guid = GUID::StringToGUID(text);
  if (!guid.empty()) CheckRoundTrip(guid);
  VELGUID compact = VELGUID::generate();
  if (compact.FromCompactString(text)) {
    Check(text.size() == 22, "wide compact length");
    Check(Same(compact, guid), "wide compact equals the general reader");
    CheckRoundTrip(compact);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string narrow(reinterpret_cast<const char*>(data), size);

  const VELGUID guid = GUID::StringToGUID(narrow);
  if (!guid.empty()) CheckRoundTrip(guid);

  // The same characters as wide text are read the same way.
  const std::wstring widened(narrow.begin(), narrow.end());
  Check(Same(GUID::StringToGUID(widened), guid), "narrow and wide readers agree");
  CheckWide(widened);

  VELGUID compact;
  if (compact.FromCompactString(narrow)) {
    Check(Same(compact, guid) && !compact.empty(), "narrow compact equals the general reader");
    CheckRoundTrip(compact);
  }

  VELGUID from_int;
  if (from_int.FromIntBasedString(narrow)) CheckRoundTrip(from_int);

  std::wstring units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  }
  CheckWide(units);
  return 0;
}
