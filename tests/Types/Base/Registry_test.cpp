// Registry settings: root names, the process-wide root, text values with
// expiry, deleting, copying, kinds, enumeration and the numeric templates.
#include "Types/Base/Registry.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Base/internal/RegistryExpiry.h"
#include "Types/Platform/RegistryStore.h"
#include "support/NoFreeDescriptor.h"
#include "support/TempRegistry.h"

using namespace TypesDll::Registry;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;

namespace {

constexpr DWORD k64 = 256;

// A settable expiry clock for the length of one test.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }
struct FixedClock {
  explicit FixedClock(int64_t now) {
    g_now = now;
    SetExpiryClock(&TestClock);
  }
  ~FixedClock() { SetExpiryClock(nullptr); }
};

// Writes raw bytes of any kind through the platform layer.
void SetRaw(const std::string& sub_key, const std::string& name, DWORD type,
            const std::string& bytes, HKEY root = HKEY_CURRENT_USER) {
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(platform::RegCreateKeyExA(root, sub_key.c_str(), 0, nullptr, 0,
                                                platform::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      platform::ERROR_SUCCESS);
  BOOST_REQUIRE_EQUAL(platform::RegSetValueExA(key, name.c_str(), 0, type,
                                               reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<DWORD>(bytes.size())),
                      platform::ERROR_SUCCESS);
  platform::RegCloseKey(key);
}

using tessaron_test::RawValue;
using tessaron_test::Utf16Bytes;

RawValue GetRaw(const std::wstring& sub_key, const std::wstring& name,
                HKEY root = HKEY_CURRENT_USER) {
  return tessaron_test::ReadRaw(root, sub_key, name);
}

bool KeyExists(const std::string& sub_key, HKEY root = HKEY_CURRENT_USER) {
  HKEY key = nullptr;
  if (platform::RegOpenKeyExA(root, sub_key.c_str(), 0, platform::KEY_READ, &key) != 0) {
    return false;
  }
  platform::RegCloseKey(key);
  return true;
}

std::vector<std::string> Names(const char* path, Enumerator::eKeyType type) {
  std::vector<std::string> names;
  Enumerate(HKEY_CURRENT_USER, path, type, k64, [&](const char* name) { names.push_back(name); });
  return names;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(Registry)

BOOST_AUTO_TEST_CASE(RootNames) {
  BOOST_TEST(GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(false) == "Software\\Velorin");
  BOOST_TEST(GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANY(true) == "Software\\Velorin\\");
  BOOST_TEST(GET_REGISTRY_HKEY_ROOTNAME(2026) == "Software\\Velorin\\Tessaron.QZ2026_RV\\");
  BOOST_TEST(GET_REGISTRY_ROOTNAME(2026) == "Tessaron.QZ2026_RV");
  BOOST_TEST(GET_EXECUTABLE_NAME(2026) == "TessaronQZ2026_RV.exe");
  BOOST_TEST(GET_REGISTRY_ROOTNAME(-7) == "Tessaron.QZ-7_RV");
  BOOST_TEST((GET_REGISTRY_HKEY_ROOTNAMEW(2026) == L"Software\\Velorin\\Tessaron.QZ2026_RV\\"));
  BOOST_TEST((GET_REGISTRY_HKEY_SOFTWARE_AND_COMPANYW(false) == L"Software\\Velorin"));
  BOOST_TEST((GET_REGISTRY_ROOTNAMEW(2026) == L"Tessaron.QZ2026_RV"));
  BOOST_TEST((GET_EXECUTABLE_NAMEW(2026) == L"TessaronQZ2026_RV.exe"));
  std::string name = "Tessaron";
  AppendVisibleSpecialEditionExtensionName(name);
  BOOST_TEST(name == "Tessaron RV");
  BOOST_TEST(getRegSamModifier() == 256u);
}

BOOST_AUTO_TEST_CASE(RegistryRootAndInstanceKey) {
  BOOST_TEST(makeSubKeyVersionSpecific("Autotest") == "Autotest");  // empty at load
  setRegistryRoot("Software\\Velorin\\Tessaron.QZ2026_RV\\");
  BOOST_TEST(makeSubKeyVersionSpecific("Autotest") ==
             "Software\\Velorin\\Tessaron.QZ2026_RV\\Autotest");
  // The wide forms decode the narrow root: UTF-8 when it is UTF-8, else
  // the ANSI code page.
  setRegistryRoot("R\xC3\xA9\\");
  BOOST_TEST((makeSubKeyVersionSpecificW(L"X") == L"R\x00E9\\X"));
  setRegistryRoot("R\xE9\\");
  BOOST_TEST((getRegistryRootW() == L"R\x00E9\\"));
  setRegistryRoot("");
  setInstanceKey("Inst\xE9");
  BOOST_TEST(getInstanceKey() == "Inst\xE9");
  BOOST_TEST((getInstanceKeyW() == L"Inst\x00E9"));
  setInstanceKey("");
}

BOOST_AUTO_TEST_CASE(ExpiringValueThroughTheClock) {
  tessaron_test::TempRegistry registry;
  FixedClock clock(1700000000);
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "Exp", "v", "value", k64, 60));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "v", "dflt", k64, true) == "value");
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "v", "dflt", k64, false) ==
             "-*#1700000060#*-value");
  g_now += 60;  // the very second of expiry is still valid
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "v", "dflt", k64, true) == "value");
  g_now += 1;
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "v", "dflt", k64, true) == "dflt");
  // A default longer than the stored value comes back whole.
  const std::string long_default(100, 'd');
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "v", long_default.c_str(), k64, true) ==
             long_default);
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "v", nullptr, k64, true).empty());
  // A lifetime of 0 or less stores the value as given.
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "Exp", "plain", "p", k64, 0));
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "Exp", "neg", "n", k64, -5));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "plain", "", k64, false) == "p");
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "neg", "", k64, false) == "n");
}

BOOST_AUTO_TEST_CASE(ExpiryCheckOfStoredTexts) {
  struct Row {
    const char* stored;
    bool valid;
    const char* value;
  };
  const int64_t now = 1000;
  const Row rows[] = {
      {"ab", true, "ab"},
      {"", true, ""},
      {"plain text", true, "plain text"},
      {"a-*#123", false, ""},      // no end marker
      {"-*#1000#*-v", true, "v"},  // expires this second
      {"-*#999#*-v", false, ""},
      {"pre-*#2000#*-v", true, "v"},  // text before the start marker dropped
      {"-*#2000#*-", true, ""},
      {"-*#2000#*-a#*-b", true, "a#*-b"},
      // An end marker before the start marker does not count.
      {"#*-x-*#2000#*-v", true, "v"},
      {"#*-x-*#2000", false, ""},
      // The number reads like a stream extraction.
      {"-*# 2000xyz#*-v", true, "v"},
      {"-*#abc#*-v", false, ""},  // no number: 0
      {"-*##*-v", false, ""},
      {"-*#-5#*-v", false, ""},
      {"-*#99999999999999999999#*-v", false, ""},  // out of range: 0
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("stored \"" << row.stored << "\"") {
      std::string value = "untouched";
      bool valid = CheckExpiry(row.stored, now, &value);
      BOOST_TEST(valid == row.valid);
      if (row.valid) {
        BOOST_TEST(value == row.value);
      }
    }
  }
  std::string value;
  BOOST_TEST(CheckExpiry("-*#abc#*-v", 0, &value));
  BOOST_TEST(value == "v");
  BOOST_TEST(WrapExpiry("v", 60, 100) == "-*#160#*-v");
  BOOST_TEST(WrapExpiry("v", 0, 100) == "v");
}

// Expiry times at and around the largest 64-bit number: a sum beyond it is
// stored as that number (never expiring) instead of wrapping into the past;
// a clock before 1970 adds without overflow; a lifetime of 0 or less keeps
// the value as given.
BOOST_AUTO_TEST_CASE(ExpiryTimeStopsAtTheLargestNumber) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kNow = 1700000000;
  struct Row {
    int64_t lifetime;
    int64_t now;
    const char* stored;
  };
  const Row rows[] = {
      {kMax, kNow, "-*#9223372036854775807#*-v"},
      {kMax - kNow - 1, kNow, "-*#9223372036854775806#*-v"},
      {kMax - kNow, kNow, "-*#9223372036854775807#*-v"},
      {kMax - kNow + 1, kNow, "-*#9223372036854775807#*-v"},
      {1, kMax, "-*#9223372036854775807#*-v"},
      {1, kMax - 1, "-*#9223372036854775807#*-v"},
      {kMax, -100, "-*#9223372036854775707#*-v"},
      {kMax, kMin, "-*#-1#*-v"},
      {1, kMin, "-*#-9223372036854775807#*-v"},
      {0, kNow, "v"},
      {-1, kNow, "v"},
      {kMin, kNow, "v"},
      {kMin, kMax, "v"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("lifetime " << row.lifetime << ", now " << row.now) {
      BOOST_TEST(WrapExpiry("v", row.lifetime, row.now) == row.stored);
    }
  }
  // Through the registry: a value written to last "for ever" reads back,
  // also when the clock stands at the largest number itself.
  tessaron_test::TempRegistry registry;
  FixedClock clock(kNow);
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "Exp", "never", "kept", k64, kMax));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "never", "dflt", k64, false) ==
             "-*#9223372036854775807#*-kept");
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "never", "dflt", k64, true) == "kept");
  g_now = kMax;
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Exp", "never", "dflt", k64, true) == "kept");
}

BOOST_AUTO_TEST_CASE(ReadStringBufferAndText) {
  tessaron_test::TempRegistry registry;
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Missing", "v", "dflt", k64, true) == "dflt");
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Missing", "v", nullptr, k64, false).empty());
  // A stored text of one letter, the start marker and three digits.
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "S", "marker", "a-*#123", k64));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "S", "marker", "d", k64, true) == "d");
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "S", "marker", "d", k64, false) == "a-*#123");
  // The text ends at its first zero byte; the kind is not checked.
  SetRaw("S", "zero", platform::REG_SZ, std::string("ab\0cd", 6));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "S", "zero", "", k64, false) == "ab");
  SetRaw("S", "bin", platform::REG_BINARY, std::string("xy", 2));  // no terminator
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "S", "bin", "", k64, false) == "xy");
  // Narrow values are in the ANSI code page, stored as UTF-16.
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "S", "ansi", "caf\xE9 \x80", k64));
  RawValue raw = GetRaw(L"S", L"ansi");
  BOOST_TEST(raw.type == platform::REG_SZ);
  BOOST_TEST(raw.bytes == Utf16Bytes(std::wstring(L"caf\x00E9 \x20AC") + L'\0'));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "S", "ansi", "", k64, false) == "caf\xE9 \x80");
  // Writing creates the missing keys on the way.
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "A\\B\\C", "v", "deep", k64));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "a\\b\\c\\", "V", "", k64, false) == "deep");
}

BOOST_AUTO_TEST_CASE(RefusedWriteStillCreatesTheKey) {
  tessaron_test::TempRegistry registry;
  // A value name the store refuses: the write fails, the key it opened (or
  // created) for it stays.
  const std::string long_name(platform::kMaxValueNameLength + 1, 'n');
  BOOST_TEST(!WriteString(HKEY_CURRENT_USER, "Refused\\Key", long_name, "v", k64));
  BOOST_TEST(!WriteString(HKEY_CURRENT_USER, L"Refused\\Wide",
                          std::wstring(long_name.begin(), long_name.end()), L"v", k64));
  for (const char* path : {"Refused\\Key", "Refused\\Wide"}) {
    platform::HKEY key = nullptr;
    BOOST_TEST(platform::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, platform::KEY_READ, &key) ==
               platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
  }
  BOOST_TEST(!WriteString(HKEY_CURRENT_USER, "Bad\\\\Path", "v", "v", k64));
}

BOOST_AUTO_TEST_CASE(WideStrings) {
  tessaron_test::TempRegistry registry;
  // Outside the ANSI code page, with a surrogate pair (U+1F600).
  const std::wstring text = std::wstring(L"\x4E2D\x6587 ") + L'\xD83D' + L'\xDE00';
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, std::wstring(L"W\\\x00DF"), L"v", text, k64));
  RawValue raw = GetRaw(L"W\\\x00DF", L"v");
  BOOST_TEST(raw.bytes.size() == 2 * text.size() + 2);
  BOOST_TEST((ReadStringW(HKEY_CURRENT_USER, L"W\\\x00DF", L"v", L"d", k64) == text));
  BOOST_TEST((ReadStringW(HKEY_CURRENT_USER, L"W", L"none", L"d", k64) == L"d"));
  BOOST_TEST(ReadStringW(HKEY_CURRENT_USER, L"W", L"none", nullptr, k64).empty());
  // No expiry handling in the wide reader; an odd last byte reads as a unit
  // of its own, from the zeroed buffer, not from past the value.
  SetRaw("W", "odd", platform::REG_BINARY, std::string("a\0b", 3));
  BOOST_TEST((ReadStringW(HKEY_CURRENT_USER, L"W", L"odd", nullptr, k64) == L"ab"));
  // The wide writer stores every unit of the text, 2 x length + 2 bytes,
  // also past a zero unit; the reader stops at that zero, the optional
  // reader does not.
  const std::wstring with_zero(L"a\0b", 3);
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, L"W", L"zero", with_zero, k64));
  BOOST_TEST(GetRaw(L"W", L"zero").bytes == Utf16Bytes(with_zero) + std::string(2, '\0'));
  BOOST_TEST((ReadStringW(HKEY_CURRENT_USER, L"W", L"zero", nullptr, k64) == L"a"));
  BOOST_TEST((ReadStringOptional(HKEY_CURRENT_USER, std::wstring(L"W"), L"zero") == with_zero));
  // The narrow reader sees the ANSI form: characters the page lacks as "?".
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "W\\\xDF", "v", "", k64, false) == "?? ?");
}

BOOST_AUTO_TEST_CASE(ReadStringOptionalDropsTheTerminator) {
  tessaron_test::TempRegistry registry;
  SetRaw("O", "text", platform::REG_SZ, std::string("abc\0", 4));
  SetRaw("O", "empty", platform::REG_BINARY, "");
  SetRaw("O", "three", platform::REG_BINARY, std::string("ab\0", 3));
  SetRaw("O", "unterminated", platform::REG_BINARY, "xyz");
  struct Row {
    const char* name;
    std::optional<std::string> narrow;
    std::optional<std::wstring> wide;
  };
  const Row rows[] = {
      {"text", std::string("abc"), std::wstring(L"abc")},  {"empty", std::string(), std::wstring()},
      {"three", std::string("ab"), std::wstring()},  // 3 bytes: empty wide text
      {"unterminated", std::string("xy"), std::wstring()}, {"missing", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.name) {
      BOOST_TEST((ReadStringOptional(HKEY_CURRENT_USER, std::string("O"), row.name) == row.narrow));
      std::wstring name(row.name, row.name + std::char_traits<char>::length(row.name));
      BOOST_TEST(
          (ReadStringOptional(HKEY_CURRENT_USER, std::wstring(L"O"), name, k64) == row.wide));
    }
  }
  BOOST_TEST(!ReadStringOptional(HKEY_CURRENT_USER, std::string("NoKey"), "text").has_value());
  // No expiry check.
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "O", "exp", "v", k64, 10));
  BOOST_TEST(ReadStringOptional(HKEY_CURRENT_USER, std::string("O"), "exp")->rfind("-*#", 0) == 0u);
}

// Readers on several threads while another thread keeps replacing the
// value with an empty one and a long one (longer than a first read takes):
// every read gives one of the two whole, never a mix, a failure or bytes
// from past the value.
BOOST_AUTO_TEST_CASE(ReadsAreWholeWhileAnotherThreadRewrites) {
  tessaron_test::TempRegistry registry;
  const std::wstring long_text(300, L'x');
  const std::string long_bytes = Utf16Bytes(long_text + L'\0');
  const std::string narrow_text(300, 'x');
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(platform::RegCreateKeyExW(HKEY_CURRENT_USER, L"Race", 0, nullptr, 0,
                                                platform::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      platform::ERROR_SUCCESS);
  auto write = [&](bool empty) {
    const std::string& bytes = empty ? std::string() : long_bytes;
    return platform::RegSetValueExW(key, L"v", 0, platform::REG_SZ,
                                    reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()));
  };
  BOOST_REQUIRE_EQUAL(write(false), platform::ERROR_SUCCESS);
  std::atomic<bool> done{false};
  std::atomic<int> write_failures{0};
  std::thread writer([&] {
    for (bool empty = true; !done.load(); empty = !empty) {
      if (write(empty) != platform::ERROR_SUCCESS) ++write_failures;
    }
  });
  std::atomic<int> bad_reads{0};
  auto reader = [&] {
    for (int i = 0; i < 300; ++i) {
      auto wide = ReadStringOptional(HKEY_CURRENT_USER, std::wstring(L"Race"), L"v");
      if (!wide || !(wide->empty() || *wide == long_text)) ++bad_reads;
      auto narrow = ReadStringOptional(HKEY_CURRENT_USER, std::string("Race"), "v");
      if (!narrow || !(narrow->empty() || *narrow == narrow_text)) ++bad_reads;
      std::wstring text = ReadStringW(HKEY_CURRENT_USER, L"Race", L"v", L"d", k64);
      if (!(text.empty() || text == long_text)) ++bad_reads;
      std::string stored = ReadString(HKEY_CURRENT_USER, "Race", "v", "d", k64, true);
      if (!(stored.empty() || stored == narrow_text)) ++bad_reads;
    }
  };
  std::thread first(reader);
  std::thread second(reader);
  first.join();
  second.join();
  done = true;
  writer.join();
  platform::RegCloseKey(key);
  BOOST_TEST(bad_reads.load() == 0);
  BOOST_TEST(write_failures.load() == 0);
}

BOOST_AUTO_TEST_CASE(DeleteValueAndKey) {
  tessaron_test::TempRegistry registry;
  BOOST_TEST(DeleteValue(HKEY_CURRENT_USER, std::string("NoKey"), "v"));
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "D", "v", "1", k64));
  BOOST_TEST(!DeleteValue(HKEY_CURRENT_USER, std::string("D"), "other"));
  BOOST_TEST(DeleteValue(HKEY_CURRENT_USER, std::string("D"), "V", k64));
  BOOST_TEST(GetRaw(L"D", L"v").status == platform::ERROR_FILE_NOT_FOUND);
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, L"D", L"w", L"1", k64));
  BOOST_TEST(DeleteValue(HKEY_CURRENT_USER, std::wstring(L"D"), L"w"));

  for (const char* path : {"D\\a\\b\\c", "D\\a\\x", "D\\ab"}) {
    BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, path, "v", "1", k64));
  }
  BOOST_TEST(DeleteKey(HKEY_CURRENT_USER, std::string("D\\a")));
  BOOST_TEST(!KeyExists("D\\a"));
  BOOST_TEST(!KeyExists("D\\a\\b\\c"));
  BOOST_TEST(KeyExists("D\\ab"));
  BOOST_TEST(DeleteKey(HKEY_CURRENT_USER, std::string("D\\a"), k64));  // missing: true
  BOOST_TEST(DeleteKey(HKEY_CURRENT_USER, std::wstring(L"D")));
  BOOST_TEST(!KeyExists("D"));
}

BOOST_AUTO_TEST_CASE(CopyKeyCopiesOneValue) {
  tessaron_test::TempRegistry registry;
  // Kind and bytes arrive unchanged, also text outside the ANSI code page;
  // the target key is created.
  const std::string wide_text = Utf16Bytes(std::wstring(L"\x4E2D") + L'\0');
  {
    HKEY key = nullptr;
    BOOST_REQUIRE_EQUAL(platform::RegCreateKeyExW(HKEY_CURRENT_USER, L"Src", 0, nullptr, 0,
                                                  platform::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                        platform::ERROR_SUCCESS);
    platform::RegSetValueExW(key, L"text", 0, platform::REG_EXPAND_SZ,
                             reinterpret_cast<const uint8_t*>(wide_text.data()),
                             static_cast<DWORD>(wide_text.size()));
    platform::RegCloseKey(key);
  }
  SetRaw("Src", "bin", platform::REG_BINARY, std::string("\0\1\2", 3));
  BOOST_TEST(
      CopyKey(HKEY_CURRENT_USER, "Src", "text", HKEY_LOCAL_MACHINE, "Dst\\Sub", "copy", k64));
  RawValue copied = GetRaw(L"Dst\\Sub", L"copy", HKEY_LOCAL_MACHINE);
  BOOST_TEST(copied.type == platform::REG_EXPAND_SZ);
  BOOST_TEST(copied.bytes == wide_text);
  BOOST_TEST(CopyKey(HKEY_CURRENT_USER, "Src", "bin", HKEY_CURRENT_USER, "Src", "bin2", k64));
  BOOST_TEST(GetRaw(L"Src", L"bin2").bytes == std::string("\0\1\2", 3));

  // A missing source value writes nothing and fails; an existing target
  // value stays as it was.
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "Tgt", "keep", "precious", k64));
  BOOST_TEST(!CopyKey(HKEY_CURRENT_USER, "Src", "missing", HKEY_CURRENT_USER, "Tgt", "keep", k64));
  BOOST_TEST(!CopyKey(HKEY_CURRENT_USER, "NoSrc", "v", HKEY_CURRENT_USER, "Tgt", "keep", k64));
  BOOST_TEST(ReadString(HKEY_CURRENT_USER, "Tgt", "keep", "", k64, false) == "precious");
  BOOST_TEST(!CopyKey(HKEY_CURRENT_USER, "Src", "missing", HKEY_CURRENT_USER, "NewTgt", "v", k64));
  BOOST_TEST(!KeyExists("NewTgt"));
  // Neither key exists: true, and nothing is created.
  BOOST_TEST(CopyKey(HKEY_CURRENT_USER, "NoSrc", "v", HKEY_CURRENT_USER, "NoTgt", "v", k64));
  BOOST_TEST(!KeyExists("NoTgt"));
}

BOOST_AUTO_TEST_CASE(GetKeyTypeMapsKinds) {
  tessaron_test::TempRegistry registry;
  struct Row {
    DWORD kind;
    std::optional<DataTypes> type;
  };
  const Row rows[] = {
      {platform::REG_BINARY, DT_BINARY},
      {platform::REG_DWORD, DT_DWORD},
      {platform::REG_DWORD_BIG_ENDIAN, DT_DWORD},
      {platform::REG_QWORD, DT_QWORD},
      {platform::REG_SZ, DT_STRING},
      {platform::REG_EXPAND_SZ, DT_STRING},
      {platform::REG_LINK, DT_STRING},
      {platform::REG_MULTI_SZ, DT_STRING},
      {platform::REG_NONE, std::nullopt},
      {platform::REG_RESOURCE_LIST, std::nullopt},
      {platform::REG_FULL_RESOURCE_DESCRIPTOR, std::nullopt},
      {platform::REG_RESOURCE_REQUIREMENTS_LIST, std::nullopt},
      {99, std::nullopt},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("kind " << row.kind) {
      std::string name = "k" + std::to_string(row.kind);
      SetRaw("Kinds", name, row.kind, "1234");
      BOOST_TEST((GetKeyType(HKEY_CURRENT_USER, "Kinds", name, k64) == row.type));
    }
  }
  BOOST_TEST(!GetKeyType(HKEY_CURRENT_USER, "Kinds", "missing", k64).has_value());
  BOOST_TEST(!GetKeyType(HKEY_CURRENT_USER, "NoKey", "k1", k64).has_value());
}

BOOST_AUTO_TEST_CASE(EnumerateNamesAndEnumerator) {
  tessaron_test::TempRegistry registry;
  for (const char* name : {"zeta", "Alpha", "mid"}) {
    BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "En", name, "1", k64));
    BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, std::string("En\\") + name, "x", "1", k64));
  }
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "En\\Alpha\\Empty", "x", "1", k64));
  BOOST_REQUIRE(DeleteValue(HKEY_CURRENT_USER, std::string("En\\Alpha\\Empty"), "x"));
  BOOST_TEST((Names("En", Enumerator::eValue) == std::vector<std::string>{"zeta", "Alpha", "mid"}));
  BOOST_TEST(
      (Names("En", Enumerator::eSubKey) == std::vector<std::string>{"Alpha", "mid", "zeta"}));
  // A key without values, or a missing key, never calls the function.
  BOOST_TEST(Names("En\\Alpha\\Empty", Enumerator::eValue).empty());
  BOOST_TEST(Names("En\\Missing", Enumerator::eValue).empty());
  BOOST_TEST(Names(nullptr, Enumerator::eValue).empty());
  // An empty function object fails at the first name, not before.
  BOOST_CHECK_THROW(Enumerate(HKEY_CURRENT_USER, "En", Enumerator::eValue, k64, nullptr),
                    std::bad_function_call);
  BOOST_CHECK_NO_THROW(
      Enumerate(HKEY_CURRENT_USER, "En\\Alpha\\Empty", Enumerator::eValue, k64, nullptr));

  Enumerator walker;
  BOOST_TEST(walker.key == nullptr);
  BOOST_TEST(walker.path.empty());
  BOOST_REQUIRE(walker.FindFirst(HKEY_CURRENT_USER, "En", Enumerator::eSubKey, k64));
  BOOST_TEST(walker.subKeyCount == 3u);
  BOOST_TEST(walker.valueCount == 3u);
  BOOST_REQUIRE(walker.FindNextSubKey());
  BOOST_TEST(walker.GetSubKeyPath() == "En\\Alpha");
  BOOST_TEST(walker.lastWriteTime.dwHighDateTime != 0u);
  BOOST_REQUIRE(walker.FindNextValue());
  BOOST_TEST(walker.GetValuePath() == "En\\zeta");
  BOOST_TEST(walker.FindNextSubKey());
  BOOST_TEST(walker.FindNextSubKey());
  BOOST_TEST(!walker.FindNextSubKey());
  // A key without sub-keys gives false but stays open for its values.
  BOOST_TEST(!walker.FindFirst(HKEY_CURRENT_USER, "En\\mid", Enumerator::eSubKey, k64));
  BOOST_TEST(walker.key != nullptr);
  BOOST_TEST(walker.FindNextValue());
  BOOST_TEST(std::string(walker.valueName) == "x");
  BOOST_TEST(!walker.FindFirst(HKEY_CURRENT_USER, nullptr, Enumerator::eSubKey, k64));
  BOOST_TEST(walker.key == nullptr);
  walker.Clear();
  BOOST_TEST(walker.path.empty());
}

// A walk restarted on the path text the walker itself holds walks that
// path, although restarting closes the walk and empties the path first.
BOOST_AUTO_TEST_CASE(EnumeratorRestartedOnItsOwnPath) {
  tessaron_test::TempRegistry registry;
  const std::string path = "En\\A key whose name is longer than a short text";
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, path, "v1", "1", k64));
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, path + "\\sub", "x", "1", k64));
  BOOST_REQUIRE(WriteString(HKEY_CURRENT_USER, "", "top", "1", k64));
  Enumerator walker;
  BOOST_REQUIRE(walker.FindFirst(HKEY_CURRENT_USER, path.c_str(), Enumerator::eSubKey, k64));
  BOOST_TEST(walker.FindFirst(HKEY_CURRENT_USER, walker.path.c_str(), Enumerator::eValue, k64));
  BOOST_TEST(walker.path == path);
  BOOST_TEST(walker.subKeyCount == 1u);
  BOOST_TEST(walker.valueCount == 1u);
  BOOST_REQUIRE(walker.FindNextValue());
  BOOST_TEST(walker.GetValuePath() == path + "\\v1");
}

BOOST_AUTO_TEST_CASE(NumericTemplates) {
  tessaron_test::TempRegistry registry;
  const int64_t big = (int64_t{1} << 32) + 5;
  std::string q;
  for (int i = 0; i < 8; ++i) q.push_back(static_cast<char>(static_cast<uint64_t>(big) >> (8 * i)));
  SetRaw("N", "qword", platform::REG_QWORD, q);
  SetRaw("N", "two", platform::REG_BINARY, std::string("\x01\x00", 2));
  SetRaw("N", "six", platform::REG_BINARY, std::string(6, '\x01'));
  SetRaw("N", "nine", platform::REG_BINARY, std::string(9, '\x01'));
  SetRaw("N", "minus", platform::REG_DWORD, std::string(4, '\xFF'));
  SetRaw("N", "low0", platform::REG_QWORD, std::string("\x00\x01\0\0\0\0\0\0", 8));
  SetRaw("N", "dword256", platform::REG_DWORD, std::string("\x00\x01\0\0", 4));
  SetRaw("N", "empty", platform::REG_BINARY, "");

  struct Row {
    const char* name;
    int64_t as64;
    int32_t as32;
    bool asBool;
  };
  const Row rows[] = {
      {"qword", big, 5, true},      {"two", 1, 1, true},
      {"six", -9, -9, false},     // neither 8 bytes nor 4 or fewer: the default
      {"nine", -9, -9, false},    // above 8 bytes: the default
      {"minus", -1, -1, true},    // sign-extended
      {"low0", 256, 256, false},  // bool of an 8-byte value: its low byte
      {"dword256", 256, 256, true}, {"empty", 0, 0, false},
      {"missing", -9, -9, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("value " << row.name) {
      BOOST_TEST(ReadValue<int64_t>("N", row.name, -9, k64) == row.as64);
      BOOST_TEST(ReadValue<int32_t>("N", row.name, -9, k64) == row.as32);
      BOOST_TEST(ReadValue<bool>("N", row.name, false, k64) == row.asBool);
      std::optional<int64_t> optional = ReadValueOptional("N", row.name);
      BOOST_TEST(optional.has_value() == (row.as64 != -9));
      if (optional) BOOST_TEST(*optional == row.as64);
    }
  }
  BOOST_TEST(ReadValue<bool>("N", "missing", true, k64));

  // Writing: REG_DWORD for 32-bit and bool, REG_QWORD for 64-bit; missing
  // keys are created.
  WriteValue<int32_t>("NW\\Deep", "i", -2, k64);
  WriteValue<bool>("NW\\Deep", "b", true, k64);
  WriteValue<int64_t>("NW\\Deep", "q", big, k64);
  WriteValue<uint32_t>(HKEY_LOCAL_MACHINE, "NW", "u", 7u, k64);
  RawValue i = GetRaw(L"NW\\Deep", L"i");
  BOOST_TEST(i.type == platform::REG_DWORD);
  BOOST_TEST(i.bytes == std::string("\xFE\xFF\xFF\xFF", 4));
  RawValue b = GetRaw(L"NW\\Deep", L"b");
  BOOST_TEST(b.type == platform::REG_DWORD);
  BOOST_TEST(b.bytes == std::string("\x01\0\0\0", 4));
  RawValue qw = GetRaw(L"NW\\Deep", L"q");
  BOOST_TEST(qw.type == platform::REG_QWORD);
  BOOST_TEST(qw.bytes == q);
  BOOST_TEST(ReadValue<uint32_t>(HKEY_LOCAL_MACHINE, "NW", "u", 0u, k64) == 7u);
  BOOST_TEST(ReadValue<int64_t>("NW\\Deep", "q", 0, k64) == big);
}

// The reads for keeping tell the store's answers (a value; none for a key
// or value that is not there, or a number of no number's size) from no
// answer (a store that cannot be opened, no descriptor being free), where
// the ordinary reads give their default for both.
BOOST_AUTO_TEST_CASE(ReadsForKeepingTellAnAnswerFromNone) {
  tessaron_test::TempRegistry registry;
  SetRaw("Keep", "text", platform::REG_SZ, std::string("abc\0", 4));
  SetRaw("Keep", "number", platform::REG_DWORD, std::string("\x07\0\0\0", 4));
  SetRaw("Keep", "odd", platform::REG_BINARY, std::string("12345", 5));
  const auto told = [](const char* name, bool number) -> std::string {
    try {
      if (number) {
        const std::optional<int32_t> value =
            internal::ReadValueAnswered<int32_t>(HKEY_CURRENT_USER, "Keep", name, k64);
        return value ? std::to_string(*value) : "<none>";
      }
      return internal::ReadStringAnswered(HKEY_CURRENT_USER, "Keep", name, k64).value_or("<none>");
    } catch (const TypesDll::internal::NoAnswer&) {
      return "<no answer>";
    }
  };
  const struct {
    const char* name;
    bool number;
    const char* answered;
  } rows[] = {
      {"text", false, "abc"},      {"missing", false, "<none>"}, {"number", true, "7"},
      {"missing", true, "<none>"}, {"odd", true, "<none>"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name << (row.number ? " as a number" : " as a text")) {
      BOOST_TEST(told(row.name, row.number) == row.answered);
      std::string unanswered;
      std::string fallback;
      {
        platform::ResetRegistryStores();
        const tessaron_test::NoFreeDescriptor none;
        unanswered = told(row.name, row.number);
        fallback = ReadString(HKEY_CURRENT_USER, "Keep", row.name, "default", k64, false);
      }
      BOOST_TEST(unanswered == "<no answer>");
      BOOST_TEST(fallback == "default");
    }
  }
}

// A key's last-write time as the store answers it: 0 for a key that is not
// there (or a name a zero byte would cut short), the time a write gave back
// for one that is, and no answer where the store gives none.
BOOST_AUTO_TEST_CASE(KeyLastWriteForKeepingTellsAnAnswerFromNone) {
  tessaron_test::TempRegistry registry;
  int64_t writtenAt = 0;
  BOOST_REQUIRE((internal::WriteNumberUnlessChanged<int32_t>(
                     HKEY_CURRENT_USER, "Timed", "v", 1,
                     [](const std::optional<int32_t>&, int64_t) { return false; },
                     &writtenAt) == internal::NumberWrite::kWritten));
  const auto told = [](const std::string& key) -> std::string {
    try {
      return std::to_string(internal::ReadKeyLastWriteAnswered(HKEY_CURRENT_USER, key, k64));
    } catch (const TypesDll::internal::NoAnswer&) {
      return "<no answer>";
    }
  };
  BOOST_TEST(told("Timed") == std::to_string(writtenAt));
  BOOST_TEST(told("Missing") == "0");
  BOOST_TEST(told(std::string("Timed\0x", 7)) == "0");
  platform::ResetRegistryStores();
  const tessaron_test::NoFreeDescriptor none;
  BOOST_TEST(told("Timed") == "<no answer>");
}

// A number written unless changed: `changed` sees, inside the write, the
// stored value as the reads for keeping read it (a text as the narrow
// reads give it, in the ANSI code page) and the key's last-write time (0
// for a key that is not there). Told "changed", nothing is written and no
// key made; else the number is written, the key made where missing, and
// the key's new last-write time given back.
BOOST_AUTO_TEST_CASE(WriteNumberUnlessChangedLooksAtTheStoredValueFirst) {
  tessaron_test::TempRegistry registry;
  SetRaw("C", "number", platform::REG_DWORD, std::string("\x07\0\0\0", 4));
  SetRaw("C", "text", platform::REG_SZ, std::string("abc\0", 4));
  SetRaw("C", "odd", platform::REG_BINARY, std::string("12345", 5));
  const auto lastWrite = [](const std::wstring& key) -> int64_t {
    HKEY opened = nullptr;
    if (platform::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, platform::KEY_READ, &opened) !=
        platform::ERROR_SUCCESS) {
      return 0;
    }
    FILETIME time{};
    platform::RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, &time);
    platform::RegCloseKey(opened);
    return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  };
  const struct {
    const char* key;
    const char* name;
    const char* seen;
  } rows[] = {
      {"C", "number", "7"},   {"C", "text", "6513249"},  // "abc\0" as 4 bytes
      {"C", "odd", "<none>"}, {"C", "missing", "<none>"}, {"C\\New", "v", "<none>"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.key << " " << row.name) {
      const std::wstring key(row.key, row.key + std::char_traits<char>::length(row.key));
      const int64_t before = lastWrite(key);
      std::string seen;
      int64_t seenAt = -1;
      const auto look = [&](const std::optional<int32_t>& stored, int64_t at) {
        seen = stored ? std::to_string(*stored) : "<none>";
        seenAt = at;
        return true;
      };
      BOOST_TEST(
          (internal::WriteNumberUnlessChanged<int32_t>(HKEY_CURRENT_USER, row.key, row.name, 9,
                                                       look) == internal::NumberWrite::kChanged));
      BOOST_TEST(seen == row.seen);
      BOOST_TEST(seenAt == before);
      BOOST_TEST(lastWrite(key) == before);
      BOOST_TEST(KeyExists(row.key) == (before != 0));

      int64_t writtenAt = 0;
      BOOST_TEST((internal::WriteNumberUnlessChanged<int32_t>(
                      HKEY_CURRENT_USER, row.key, row.name, 9,
                      [](const std::optional<int32_t>&, int64_t) { return false; },
                      &writtenAt) == internal::NumberWrite::kWritten));
      BOOST_TEST(ReadValue<int32_t>(row.key, row.name, 0, k64) == 9);
      BOOST_TEST(writtenAt == lastWrite(key));
      BOOST_TEST(writtenAt > before);
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
