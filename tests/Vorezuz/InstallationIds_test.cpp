// The computer and seat identifiers: created once and kept disguised in the
// registry, read back in their plain form, replaced when the stored value
// cannot be used, returned even when nothing can be stored.
#include "Vorezuz/InstallationIds.h"

#include <boost/regex.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Types/Platform/RegistryStore.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

using namespace platform;
using tessaron_test::ScratchDir;
using tessaron_test::TempRegistry;
using tessaron_test::WriteFileBytes;

namespace {

const char kKey[] = "Software\\Velorin\\";

struct Stored {
  LONG status = ERROR_FILE_NOT_FOUND;
  DWORD type = REG_NONE;
  std::string bytes;  // as the narrow functions give them
};

Stored ReadStored(HKEY root, const char* name) {
  Stored stored;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
  DWORD size = 0;
  stored.status = RegQueryValueExA(key, name, nullptr, &stored.type, nullptr, &size);
  if (stored.status == ERROR_SUCCESS) {
    stored.bytes.resize(size);
    stored.status = RegQueryValueExA(key, name, nullptr, &stored.type,
                                     reinterpret_cast<uint8_t*>(stored.bytes.data()), &size);
  }
  RegCloseKey(key);
  return stored;
}

void SetStored(HKEY root, const char* name, DWORD type, const std::string& bytes) {
  BOOST_REQUIRE(RegSetKeyValueA(root, kKey, name, type,
                                reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS);
}

bool IsIdentifier(const std::string& text) {
  static const boost::regex form(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return boost::regex_match(text, form);
}

std::string Disguised(std::string text) {
  vorezuz::DisguiseIdentifier(text.data());
  return text;
}

std::string Revealed(std::string text) {
  vorezuz::RevealIdentifier(text.data());
  return text;
}

const struct IdKind {
  const char* what;
  HKEY root;
  const char* name;
  std::string (*get)();
} kKinds[] = {
    {"computer", HKEY_LOCAL_MACHINE, "SaveData", &vorezuz::GetComputerID},
    {"seat", HKEY_CURRENT_USER, "s", &vorezuz::GetSeatID},
};

}  // namespace

BOOST_AUTO_TEST_CASE(CreatedOnceStoredDisguised) {
  TempRegistry registry;
  const std::string computer = vorezuz::GetComputerID();
  const std::string seat = vorezuz::GetSeatID();
  BOOST_TEST(computer != seat);
  for (const IdKind& kind : kKinds) {
    BOOST_TEST_CONTEXT(kind.what) {
      const std::string id = kind.root == HKEY_LOCAL_MACHINE ? computer : seat;
      BOOST_TEST(IsIdentifier(id), id);
      const Stored stored = ReadStored(kind.root, kind.name);
      BOOST_TEST(stored.status == ERROR_SUCCESS);
      BOOST_TEST(stored.type == REG_SZ);
      BOOST_TEST_REQUIRE(stored.bytes.size() == 37u);  // the text and its zero
      BOOST_TEST(stored.bytes.back() == '\0');
      const std::string text = stored.bytes.substr(0, 36);
      BOOST_TEST(text != id);
      BOOST_TEST(Revealed(text) == id);
      for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        BOOST_TEST((dash ? text[i] == '-' : std::isxdigit(text[i]) && !std::isupper(text[i])),
                   "position " << i << " of " << text);
      }
      // Later runs read the stored value back.
      BOOST_TEST(kind.get() == id);
      BOOST_TEST(kind.get() == id);
    }
  }
  BOOST_TEST(vorezuz::ComputerID() == computer);
}

BOOST_AUTO_TEST_CASE(DisguiseIsExactlyInverted) {
  // Every digit is substituted by another, one to one.
  const std::string digits = "0123456789abcdef";
  const std::string all = Disguised(digits);
  BOOST_TEST(std::set<char>(all.begin(), all.end()) ==
             std::set<char>(digits.begin(), digits.end()));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Runs of one digit: the exchanged positions do not move anything.
    const std::string run(36, digits[i]);
    BOOST_TEST(Disguised(run) != run, "digit " << digits[i]);
    BOOST_TEST(Revealed(Disguised(run)) == run, "digit " << digits[i]);
  }
  // Texts whose positions all differ show the two exchanges undone too.
  const std::string distinct = "0123456789abcdef-0123456789abcdef-01";
  BOOST_TEST(Revealed(Disguised(distinct)) == distinct);
  BOOST_TEST(Disguised(Revealed(distinct)) == distinct);
  for (int i = 0; i < 200; ++i) {
    const std::string id = vorezuz::NewIdentifierText();
    BOOST_TEST_REQUIRE(IsIdentifier(id), id);
    BOOST_TEST(Revealed(Disguised(id)) == id);
  }
  // Other characters and short texts pass unchanged apart from the digits.
  BOOST_TEST(Revealed(Disguised("xyz-XYZ")) == "xyz-XYZ");
  BOOST_TEST(Disguised("-G_") == "-G_");
  BOOST_TEST(Disguised("").empty());
}

// Stored values that cannot be an identifier are replaced by a new one.
BOOST_AUTO_TEST_CASE(UnusableStoredValuesAreReplaced) {
  const std::string long255(255, 'b');
  const struct {
    const char* what;
    DWORD type;
    std::string bytes;
    bool kept;
  } rows[] = {
      {"empty text", REG_SZ, std::string("\0", 1), false},
      {"no bytes at all", REG_SZ, "", false},
      {"binary", REG_BINARY, "0123456789abcdef0123456789abcdef0123", false},
      {"number", REG_DWORD, std::string("\x01\x02\x03\x04", 4), false},
      {"expandable text", REG_EXPAND_SZ, std::string("abc\0", 4), false},
      {"text without its zero", REG_SZ, "0123456789", false},
      {"256 characters", REG_SZ, std::string(256, 'b') + '\0', false},
      {"much longer", REG_SZ, std::string(5000, 'b') + '\0', false},
      // The longest text the buffer holds with its zero is read as it is.
      {"255 characters", REG_SZ, long255 + '\0', true},
      {"short text", REG_SZ, std::string("hello\0", 6), true},
  };
  for (const IdKind& kind : kKinds) {
    for (const auto& row : rows) {
      BOOST_TEST_CONTEXT(kind.what << ": " << row.what) {
        TempRegistry registry;
        SetStored(kind.root, kind.name, row.type, row.bytes);
        const std::string id = kind.get();
        const Stored stored = ReadStored(kind.root, kind.name);
        if (row.kept) {
          const std::string text = row.bytes.substr(0, row.bytes.find('\0'));
          BOOST_TEST(id == Revealed(text));
          BOOST_TEST(stored.bytes == row.bytes);
        } else {
          BOOST_TEST(IsIdentifier(id), id);
          BOOST_TEST(stored.type == REG_SZ);
          BOOST_TEST(stored.bytes == Disguised(id) + '\0');
          BOOST_TEST(kind.get() == id);
        }
      }
    }
  }
}

// Nothing can be stored: a new identifier on every call, never an empty one.
BOOST_AUTO_TEST_CASE(FailedWriteStillGivesAnIdentifier) {
  TempRegistry registry;
  ScratchDir dir;
  WriteFileBytes(dir.File("plain-file"), "x");
  // Store files below a regular file can be neither opened nor created.
  ::setenv("TESSARON_REGISTRY_DIR", dir.File("plain-file/registry").c_str(), 1);
  ResetRegistryStores();
  char buffer[vorezuz::kIdBufferSize];
  std::memset(buffer, 'x', sizeof buffer);
  BOOST_TEST(!vorezuz::ReadCurrentUserString(kKey, "s", buffer));
  BOOST_TEST(buffer[0] == '\0');
  BOOST_TEST(!vorezuz::WriteCurrentUserString(kKey, "s", "abc"));
  BOOST_TEST(!vorezuz::WriteLocalMachineString(kKey, "SaveData", "abc"));
  for (const IdKind& kind : kKinds) {
    BOOST_TEST_CONTEXT(kind.what) {
      const std::string first = kind.get();
      const std::string second = kind.get();
      BOOST_TEST(IsIdentifier(first), first);
      BOOST_TEST(IsIdentifier(second), second);
      BOOST_TEST(first != second);
    }
  }
  ::setenv("TESSARON_REGISTRY_DIR", registry.folder().c_str(), 1);
  ResetRegistryStores();
}

BOOST_AUTO_TEST_CASE(RegistryRoutines) {
  TempRegistry registry;
  char buffer[vorezuz::kIdBufferSize];
  // A missing key or value reads as a failure and an empty text.
  std::memset(buffer, 'x', sizeof buffer);
  BOOST_TEST(!vorezuz::ReadLocalMachineString(kKey, "SaveData", buffer));
  BOOST_TEST(buffer[0] == '\0');
  // Writing creates the key; the value is a REG_SZ of the length plus one.
  BOOST_TEST(vorezuz::WriteLocalMachineString(kKey, "SaveData", "abc"));
  BOOST_TEST(vorezuz::WriteCurrentUserString(kKey, "s", "de"));
  const Stored machine = ReadStored(HKEY_LOCAL_MACHINE, "SaveData");
  BOOST_TEST(machine.type == REG_SZ);
  BOOST_TEST(machine.bytes == std::string("abc\0", 4));
  BOOST_TEST(ReadStored(HKEY_CURRENT_USER, "s").bytes == std::string("de\0", 3));
  BOOST_TEST(vorezuz::ReadLocalMachineString(kKey, "SaveData", buffer));
  BOOST_TEST(std::string(buffer) == "abc");
  BOOST_TEST(vorezuz::ReadCurrentUserString(kKey, "s", buffer));
  BOOST_TEST(std::string(buffer) == "de");
  // The two roots are apart.
  BOOST_TEST(!vorezuz::ReadCurrentUserString(kKey, "SaveData", buffer));
  // An unusable value is read (true) but leaves the buffer empty.
  SetStored(HKEY_CURRENT_USER, "d", REG_DWORD, std::string("\x01\0\0\0", 4));
  BOOST_TEST(vorezuz::ReadCurrentUserString(kKey, "d", buffer));
  BOOST_TEST(buffer[0] == '\0');
}
