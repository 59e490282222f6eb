#include "Types/Base/Guid.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Types/Base/GuidConvert.h"
#include "Types/Platform/internal/GuidGenerator.h"

namespace {

using TypesDll::VELGUID;
namespace GUID = TypesDll::Convert::GUID;

// Memory bytes as "33 22 11 ...", so failures show the bytes.
std::string Bytes(const boost::uuids::uuid& guid) {
  std::string out;
  char hex[4];
  for (int k = 0; k < 16; ++k) {
    std::snprintf(hex, sizeof hex, k == 0 ? "%02X" : " %02X", guid.data[k]);
    out += hex;
  }
  return out;
}

VELGUID FromBytes(const std::vector<uint8_t>& bytes) {
  VELGUID guid;
  for (std::size_t k = 0; k < bytes.size() && k < 16; ++k) guid.data[k] = bytes[k];
  return guid;
}

// ASCII wide text to narrow, for readable comparisons.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
  return out;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// {00112233-4455-6677-8899-AABBCCDDEEFF} in every form.
const char kExampleBytes[] = "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF";
const char kExampleCompact[] = "0p8X40LKHtPeYPghlCtUx$";
const char kExampleBraced[] = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
const char kExampleHex[] = "00112233-4455-6677-8899-AABBCCDDEEFF";
const char kExampleInt[] = "6677445500112233;ffeeddccbbaa9988";
const char kEmptyCompact[] = "0000000000000000000000";

VELGUID Example() {
  return FromBytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                    0xDD, 0xEE, 0xFF});
}

bool FailingGenerator(uint8_t (&)[16]) { return false; }

// Installs a failing GUID generator for the life of the object.
struct FailingGeneratorScope {
  FailingGeneratorScope() { platform::SetGuidGeneratorForTesting(&FailingGenerator); }
  ~FailingGeneratorScope() { platform::SetGuidGeneratorForTesting(nullptr); }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(GuidTest)

BOOST_AUTO_TEST_CASE(MemoryLayoutIsTheWindowsGuidLayout) {
  // The 32-bit and both 16-bit fields lie little-endian, the last 8 bytes as
  // written; the boost::uuids::uuid view has the same bytes.
  VELGUID guid = GUID::StringToGUID(std::string(kExampleBraced));
  BOOST_TEST(Bytes(guid) == kExampleBytes);
  const boost::uuids::uuid& as_uuid = guid;
  BOOST_TEST(static_cast<const void*>(as_uuid.data) == static_cast<const void*>(&guid));
  VELGUID copy = as_uuid;
  BOOST_TEST(Bytes(copy) == kExampleBytes);
  BOOST_TEST(sizeof(VELGUID) == 16u);
}

BOOST_AUTO_TEST_CASE(WritesEveryFormOfTheExample) {
  const VELGUID guid = Example();
  BOOST_TEST(GUID::GUIDToString(guid, GUID::eGuidBraced) == kExampleBraced);
  BOOST_TEST(GUID::GUIDToString(guid, GUID::eGuidHex) == kExampleHex);
  BOOST_TEST(GUID::GUIDToString(guid, GUID::eGuidCompact) == kExampleCompact);
  BOOST_TEST(Narrow(GUID::GUIDToWString(guid, GUID::eGuidBraced)) == kExampleBraced);
  BOOST_TEST(Narrow(GUID::GUIDToWString(guid, GUID::eGuidCompact)) == kExampleCompact);
  BOOST_TEST(Narrow(GUID::GUIDToaWString(guid, GUID::eGuidHex).str()) == kExampleHex);
  BOOST_TEST(guid.ToCompactString() == kExampleCompact);
  BOOST_TEST(Narrow(guid.ToCompactWString()) == kExampleCompact);
  BOOST_TEST(guid.ToIntBasedString() == kExampleInt);
  // A format value outside the three gives an empty text.
  BOOST_TEST(GUID::GUIDToString(guid, static_cast<GUID::eGuidFormat>(3)).empty());
  BOOST_TEST(GUID::GUIDToWString(guid, static_cast<GUID::eGuidFormat>(-1)).empty());
}

BOOST_AUTO_TEST_CASE(ReadsEveryAcceptedFormOfTheExample) {
  const std::vector<std::string> forms = {
      kExampleCompact,
      kExampleBraced,
      kExampleHex,
      "00112233445566778899AABBCCDDEEFF",
      "00112233445566778899aabbccddeeff",
      "{00112233-4455-6677-8899-aabbccddeeff}",
      "00112233-4455-6677-8899-aAbBcCdDeEfF",
  };
  for (const std::string& text : forms) {
    BOOST_TEST_CONTEXT("text " << text) {
      BOOST_TEST(Bytes(GUID::StringToGUID(text)) == kExampleBytes);
      BOOST_TEST(Bytes(GUID::StringToGUID(Wide(text))) == kExampleBytes);
      VELGUID narrow_assigned;
      narrow_assigned = text;
      BOOST_TEST(Bytes(narrow_assigned) == kExampleBytes);
      VELGUID wide_assigned;
      wide_assigned = Wide(text);
      BOOST_TEST(Bytes(wide_assigned) == kExampleBytes);
      BOOST_TEST(Bytes(VELGUID::generate(text)) == kExampleBytes);
    }
  }
}

BOOST_AUTO_TEST_CASE(RejectsMalformedTextWithTheEmptyIdentifier) {
  const std::string braced = kExampleBraced;
  const std::string hex = kExampleHex;
  const std::vector<std::string> rejected = {
      "",
      "0p8X40LKHtPeYPghlCtUx",                   // 21 characters
      "0p8X40LKHtPeYPghlCtUx$0",                 // 23 characters
      "0p8X40LKHtPeYPghlCtU-$",                  // "-" is not in the compact alphabet
      "0p8X40LKHtPeYPghlCtU+$",                  // nor is "+"
      "0p8X40LKHtPeYPghlCtU x",                  // nor a blank
      "{00112233445566778899AABBCCDDEEFF}",      // 34: braces without hyphens
      hex + "0",                                 // 37 characters
      "{" + hex,                                 // 37, no closing brace
      "X" + hex + "X",                           // 38, not starting with "{"
      braced + "x",                              // braced form with a trailing character
      braced + braced,                           // and with a second one after it
      "0011223-34455-6677-8899-AABBCCDDEEFF",    // a hyphen out of place
      "00112233-4455-6677-8899AABBCCDDEEFF0",    // three hyphens only
      "0011223344556677889 AABBCCDDEEFF",        // a blank among 32 digits
      "00112233445566778899AABBCCDDEEFG",        // not a hexadecimal digit
      "(00112233-4455-6677-8899-AABBCCDDEEFF)",  // other brackets
      "{00112233-4455-6677-8899-AABBCCDDEEFF)",  // unmatched brackets
      std::string("00112233445566778899AABBCCDD\0EFF", 32),  // an embedded zero
  };
  for (const std::string& text : rejected) {
    BOOST_TEST_CONTEXT("text \"" << text << "\" (" << text.size() << " characters)") {
      BOOST_TEST(GUID::StringToGUID(text).is_nil());
      BOOST_TEST(GUID::StringToGUID(Wide(text)).is_nil());
      VELGUID assigned = Example();
      assigned = text;
      BOOST_TEST(assigned.empty());
    }
  }
}

BOOST_AUTO_TEST_CASE(WideTextOutsideAsciiIsRejectedAtEveryLength) {
  // A fullwidth digit or letter in a place where the ASCII one would be read.
  std::wstring compact = Wide(kExampleCompact);
  compact[0] = 0xFF10;
  std::wstring hex = Wide(kExampleHex);
  hex[0] = 0xFF10;
  std::wstring braced = Wide(kExampleBraced);
  braced.back() = 0xFF5D;
  std::wstring latin = Wide(kExampleCompact);
  latin[5] = 0xE9;
  for (const std::wstring& text : {compact, hex, braced, latin}) {
    BOOST_TEST_CONTEXT("text " << Narrow(text)) { BOOST_TEST(GUID::StringToGUID(text).is_nil()); }
  }
}

BOOST_AUTO_TEST_CASE(CompactFirstPieceKeepsItsLowEightBits) {
  // "ZZ" is 35 * 64 + 35 = 2275 = 0x8E3; only 0xE3 fits byte 0.
  const VELGUID guid = GUID::StringToGUID(std::string("ZZ") + std::string(20, '0'));
  BOOST_TEST(Bytes(guid) == "E3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // The largest piece, "$$" = 4095, keeps 0xFF; "40" = 256 keeps 0 (empty).
  BOOST_TEST(GUID::StringToGUID(std::string("$$") + std::string(20, '0')).data[0] == 0xFF);
  BOOST_TEST(GUID::StringToGUID(std::string("40") + std::string(20, '0')).is_nil());
  // The largest 4-character pieces are three 0xFF bytes.
  BOOST_TEST(Bytes(GUID::StringToGUID(std::string("3$") + std::string(20, '$'))) ==
             "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
}

BOOST_AUTO_TEST_CASE(EmptyIdentifierForms) {
  const VELGUID empty;
  BOOST_TEST(empty.empty());
  BOOST_TEST(VELGUID::getEmpty().empty());
  BOOST_TEST(Bytes(empty) == Bytes(VELGUID::getEmpty()));
  BOOST_TEST(empty.ToCompactString() == "");
  BOOST_TEST(Narrow(empty.ToCompactWString()) == kEmptyCompact);
  BOOST_TEST(GUID::GUIDToString(empty, GUID::eGuidCompact) == kEmptyCompact);
  BOOST_TEST(empty.ToIntBasedString() == "0;0");
  BOOST_TEST(GUID::GUIDToString(empty, GUID::eGuidBraced) ==
             "{00000000-0000-0000-0000-000000000000}");
  BOOST_TEST(!Example().empty());
  BOOST_TEST(!FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}).empty());
}

BOOST_AUTO_TEST_CASE(FromCompactStringNarrow) {
  VELGUID guid = Example();
  BOOST_TEST(!guid.FromCompactString(std::string(kEmptyCompact)));
  BOOST_TEST(guid.empty());

  guid = Example();
  BOOST_TEST(!guid.FromCompactString(std::string("0p8X40LKHtPeYPghlCtU-$")));
  BOOST_TEST(guid.empty());

  // A wrong length leaves the value unchanged, also for a valid other form.
  for (const std::string& text :
       {std::string("0p8X40LKHtPeYPghlCtUx"), std::string(kExampleBraced), std::string()}) {
    BOOST_TEST_CONTEXT("text " << text) {
      VELGUID unchanged = Example();
      BOOST_TEST(!unchanged.FromCompactString(text));
      BOOST_TEST(Bytes(unchanged) == kExampleBytes);
    }
  }

  VELGUID read;
  BOOST_TEST(read.FromCompactString(std::string(kExampleCompact)));
  BOOST_TEST(Bytes(read) == kExampleBytes);
}

BOOST_AUTO_TEST_CASE(FromCompactStringWideReportsMalformedText) {
  // The 22 zeros are a well-formed compact form: true, and empty.
  VELGUID guid = Example();
  BOOST_TEST(guid.FromCompactString(Wide(kEmptyCompact)));
  BOOST_TEST(guid.empty());

  // A malformed 22-character text gives false (like the narrow form) and the
  // empty identifier.
  for (const std::string& text :
       {std::string("0p8X40LKHtPeYPghlCtU-$"), std::string("0p8X40LKHtPeYPghlCtU+$"),
        std::string("{0112233445566778899A}")}) {
    BOOST_TEST_CONTEXT("text " << text) {
      VELGUID malformed = Example();
      BOOST_TEST(!malformed.FromCompactString(Wide(text)));
      BOOST_TEST(malformed.empty());
    }
  }
  std::wstring non_ascii = Wide(kExampleCompact);
  non_ascii[3] = 0x100 + 'X';  // Would be "X" if cut to 8 bits.
  VELGUID malformed = Example();
  BOOST_TEST(!malformed.FromCompactString(non_ascii));
  BOOST_TEST(malformed.empty());

  VELGUID unchanged = Example();
  BOOST_TEST(!unchanged.FromCompactString(Wide("0p8X40LKHtPeYPghlCtUx$0")));
  BOOST_TEST(Bytes(unchanged) == kExampleBytes);

  VELGUID read;
  BOOST_TEST(read.FromCompactString(Wide(kExampleCompact)));
  BOOST_TEST(Bytes(read) == kExampleBytes);
  BOOST_TEST(read.FromCompactString(Wide("ZZ" + std::string(20, '0'))));
  BOOST_TEST(read.data[0] == 0xE3);
}

BOOST_AUTO_TEST_CASE(IntBasedStringReadsBothHalves) {
  VELGUID guid;
  BOOST_TEST(guid.FromIntBasedString(kExampleInt));
  BOOST_TEST(Bytes(guid) == kExampleBytes);

  VELGUID zero = Example();
  BOOST_TEST(zero.FromIntBasedString("0;0"));
  BOOST_TEST(zero.empty());

  // Only a first number: it lands in bytes 0 to 7, the rest stays, false.
  VELGUID partial = Example();
  BOOST_TEST(!partial.FromIntBasedString("1234"));
  BOOST_TEST(Bytes(partial) == "34 12 00 00 00 00 00 00 88 99 AA BB CC DD EE FF");
  partial = Example();
  BOOST_TEST(!partial.FromIntBasedString("1234;"));
  BOOST_TEST(!partial.FromIntBasedString("1234 ;5"));  // ";" must follow directly
  BOOST_TEST(Bytes(partial) == "34 12 00 00 00 00 00 00 88 99 AA BB CC DD EE FF");

  // Nothing read: unchanged.
  for (const char* text : {"", ";5", "xyz", " "}) {
    BOOST_TEST_CONTEXT("text \"" << text << "\"") {
      VELGUID unchanged = Example();
      BOOST_TEST(!unchanged.FromIntBasedString(text));
      BOOST_TEST(Bytes(unchanged) == kExampleBytes);
    }
  }

  // Upper case and leading zeros are read as numbers.
  VELGUID upper;
  BOOST_TEST(upper.FromIntBasedString("00006677445500112233;FFEEDDCCBBAA9988"));
  BOOST_TEST(Bytes(upper) == kExampleBytes);
}

BOOST_AUTO_TEST_CASE(OrdersByBytesInMemoryOrder) {
  // Data1 = 1 lies as 01 00 00 00 and Data1 = 256 as 00 01 00 00: memory
  // order puts the second first although its number is larger.
  const VELGUID data1_one = FromBytes({0x01});
  const VELGUID data1_256 = FromBytes({0x00, 0x01});
  BOOST_TEST((data1_256 < data1_one));
  BOOST_TEST(!(data1_one < data1_256));
  // Bytes compare unsigned: 0x80 sorts after 0x7F.
  const VELGUID high = FromBytes({0x80});
  const VELGUID low = FromBytes({0x7F, 0xFF, 0xFF, 0xFF});
  BOOST_TEST((low < high));
  BOOST_TEST((high > low));
  BOOST_TEST((low <= high));
  BOOST_TEST((high >= low));
  // The last byte decides when all others are equal.
  const VELGUID last = FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  BOOST_TEST((VELGUID() < last));
  BOOST_TEST((VELGUID() != last));
  BOOST_TEST((Example() == VELGUID(Example())));

  std::set<VELGUID> ordered = {data1_one, last, high, data1_256, low, VELGUID()};
  std::vector<std::string> keys;
  for (const VELGUID& guid : ordered) keys.push_back(Bytes(guid));
  const std::vector<std::string> expected = {Bytes(VELGUID()), Bytes(last), Bytes(data1_256),
                                             Bytes(data1_one), Bytes(low),  Bytes(high)};
  BOOST_TEST(keys == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(CloneAddsToTheFirstFourBytesWithoutCarry) {
  const VELGUID cloned = Example().clone(0x01020304);
  BOOST_TEST(Bytes(cloned) == "37 25 13 01 55 44 77 66 88 99 AA BB CC DD EE FF");

  const VELGUID full = FromBytes({0xFF, 0x10, 0xFF, 0xFF, 0xFF, 0xFF});
  BOOST_TEST(Bytes(full.clone(1)) == "00 10 FF FF FF FF 00 00 00 00 00 00 00 00 00 00");
  BOOST_TEST(Bytes(full.clone(0x01000000)) == "FF 10 FF 00 FF FF 00 00 00 00 00 00 00 00 00 00");
  // -1 adds 0xFF to each of the four bytes.
  BOOST_TEST(Bytes(full.clone(-1)) == "FE 0F FE FE FF FF 00 00 00 00 00 00 00 00 00 00");
  BOOST_TEST(Bytes(Example().clone(0)) == kExampleBytes);
}

BOOST_AUTO_TEST_CASE(GenerateDrawsRandomVersionFourIdentifiers) {
  std::set<VELGUID> seen;
  for (int i = 0; i < 200; ++i) {
    const VELGUID guid = VELGUID::generate();
    BOOST_TEST_CONTEXT("guid " << GUID::GUIDToString(guid, GUID::eGuidBraced)) {
      BOOST_TEST(!guid.empty());
      const std::string hex = GUID::GUIDToString(guid, GUID::eGuidHex);
      BOOST_TEST(hex[14] == '4');
      BOOST_TEST(std::string("89AB").find(hex[19]) != std::string::npos);
      // Every generated identifier survives every text form.
      for (int format = 0; format <= 2; ++format) {
        const auto f = static_cast<GUID::eGuidFormat>(format);
        BOOST_TEST(Bytes(GUID::StringToGUID(GUID::GUIDToString(guid, f))) == Bytes(guid));
        BOOST_TEST(Bytes(GUID::StringToGUID(GUID::GUIDToWString(guid, f))) == Bytes(guid));
      }
      VELGUID from_int;
      BOOST_TEST(from_int.FromIntBasedString(guid.ToIntBasedString()));
      BOOST_TEST(Bytes(from_int) == Bytes(guid));
    }
    seen.insert(guid);
  }
  BOOST_TEST(seen.size() == 200u);
}

BOOST_AUTO_TEST_CASE(FailingGeneratorGivesTheEmptyIdentifier) {
  FailingGeneratorScope failing;
  BOOST_TEST(VELGUID::generate().empty());
}

BOOST_AUTO_TEST_SUITE_END()
