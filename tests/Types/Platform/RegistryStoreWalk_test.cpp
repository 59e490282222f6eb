// Walking a key's sub-keys and values by index: a walk goes on from where
// its handle's last step stood, so children added or deleted between steps
// (through another handle, whose writes reach the store through another
// connection, as another process's do) never make it skip one that stayed,
// and it gives a name twice only for a value deleted and set again after it
// was given (a new value, after the walk's place); index 0 starts over, and
// other indexes still give the child at that index.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cctype>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/RegistryStore.h"
#include "Types/Platform/internal/RegistryDatabase.h"
#include "support/TempRegistry.h"

using namespace platform;
using platform::registry::ConnectionOwner;
using platform::registry::OpenConnection;
using platform::registry::PrepareStatement;
using platform::registry::StatementOwner;

namespace {

HKEY CreateKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
  return key;
}

void SetText(HKEY key, const std::wstring& name, const std::wstring& text) {
  const std::string bytes = tessaron_test::Utf16Bytes(text + L'\0');
  BOOST_REQUIRE_EQUAL(
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<DWORD>(bytes.size())),
      ERROR_SUCCESS);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring Child(int i) { return (i < 10 ? L"c0" : L"c") + std::to_wstring(i); }

// One step: the name at `index` (for a value with "=" and its text), or
// "<status>".
std::wstring Step(HKEY key, bool values, DWORD index) {
  wchar_t name[64];
  DWORD size = 64;
  uint8_t data[64];
  DWORD data_size = sizeof data;
  const LONG status =
      values ? RegEnumValueW(key, index, name, &size, nullptr, nullptr, data, &data_size)
             : RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return L"<" + std::to_wstring(status) + L">";
  std::wstring step(name, size);
  if (values) {
    step += L"=";
    for (DWORD i = 0; i + 3 < data_size; i += 2) step.push_back(data[i] | (data[i + 1] << 8));
  }
  return step;
}

// Walks from index 0 until the walk ends, calling `between(index)` after
// the step at each index.
std::vector<std::wstring> Walk(HKEY key, bool values, const std::function<void(DWORD)>& between) {
  std::vector<std::wstring> names;
  for (DWORD index = 0; index < 100; ++index) {
    std::wstring name = Step(key, values, index);
    if (name == L"<259>") break;
    names.push_back(name);
    between(index);
  }
  return names;
}

std::string Narrow(const std::vector<std::wstring>& names) {
  std::string out;
  for (const std::wstring& name : names) out += std::string(name.begin(), name.end()) + " ";
  return out;
}

// The names (without data) that the steps at `indexes` give, each followed
// by a blank; "-" for a step that gives none.
std::string Names(HKEY key, bool values, const std::vector<DWORD>& indexes) {
  std::string out;
  for (DWORD index : indexes) {
    const std::wstring step = Step(key, values, index);
    out += step[0] == L'<'
               ? std::string("-")
               : std::string(step.begin(), step.begin() + std::min(step.find(L'='), step.size()));
    out += " ";
  }
  return out;
}

// The rest of a walk from `index` on: the names until no more items.
std::string NamesFrom(HKEY key, bool values, DWORD index) {
  std::string out;
  for (; index < 100; ++index) {
    const std::string name = Names(key, values, {index});
    if (name == "- ") break;
    out += name;
  }
  return out;
}

// Two handles on one key for one test: `walker` walks, `other` changes the
// key. Either two handles of the key "Walk", or the predefined root (whose
// walk the whole process shares) and a handle of the root itself.
struct Handles {
  HKEY walker = nullptr;
  HKEY other = nullptr;
  explicit Handles(bool root) {
    if (root) {
      walker = HKEY_CURRENT_USER;
      BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &other),
                          ERROR_SUCCESS);
    } else {
      walker = CreateKey(HKEY_CURRENT_USER, L"Walk");
      other = CreateKey(HKEY_CURRENT_USER, L"Walk");
    }
  }
  ~Handles() {
    RegCloseKey(other);
    RegCloseKey(walker);
  }
};

void AddKey(HKEY key, const wchar_t* name) { RegCloseKey(CreateKey(key, name)); }

void DeleteKey(HKEY key, const wchar_t* name) {
  BOOST_REQUIRE_EQUAL(RegDeleteTreeW(key, name), ERROR_SUCCESS);
}

void DeleteValue(HKEY key, const wchar_t* name) {
  BOOST_REQUIRE_EQUAL(RegDeleteValueW(key, name), ERROR_SUCCESS);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(RegistryStoreWalk)

// After the walk has given c00..c03, another handle deletes c01 (given) and
// c10 (ahead) and replaces two values (one given, one ahead: both keep
// their place); after c06 it adds a child before the walk's place and one
// after it (a new value comes last).
// The walk gives every child that stayed once, in order, and of the new
// ones only what lies ahead.
BOOST_AUTO_TEST_CASE(WalkStaysRightWhileChildrenComeAndGo) {
  struct Row {
    const char* what;
    bool values;
    std::vector<std::wstring> expected;
  };
  std::vector<std::wstring> keys, values;
  for (int i = 0; i < 20; ++i) {
    if (i == 1 || i == 10) continue;
    keys.push_back(Child(i));
    if (i == 15) keys.push_back(L"C15x");
    values.push_back(Child(i) + L"=" + (i == 2 || i == 5 ? L"new" : L"old"));
  }
  values.push_back(L"added=new");
  const Row rows[] = {{"sub-keys", false, keys}, {"values", true, values}};
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::TempRegistry registry;
      HKEY walker = CreateKey(HKEY_CURRENT_USER, L"Walk");
      HKEY other = CreateKey(HKEY_CURRENT_USER, L"Walk");
      for (int i = 0; i < 20; ++i) {
        if (row.values) {
          SetText(other, Child(i), L"old");
        } else {
          RegCloseKey(CreateKey(other, Child(i)));
        }
      }
      auto change = [&](DWORD index) {
        if (index == 3 && row.values) {
          BOOST_REQUIRE_EQUAL(RegDeleteValueW(other, L"C01"), ERROR_SUCCESS);
          BOOST_REQUIRE_EQUAL(RegDeleteValueW(other, L"c10"), ERROR_SUCCESS);
          SetText(other, L"c02", L"new");
          SetText(other, L"C05", L"new");
        } else if (index == 3) {
          BOOST_REQUIRE_EQUAL(RegDeleteTreeW(other, L"C01"), ERROR_SUCCESS);
          BOOST_REQUIRE_EQUAL(RegDeleteTreeW(other, L"c10"), ERROR_SUCCESS);
        } else if (index == 6 && row.values) {
          SetText(other, L"added", L"new");
        } else if (index == 6) {
          RegCloseKey(CreateKey(other, L"a-early"));
          RegCloseKey(CreateKey(other, L"C15x"));
        }
      };
      std::vector<std::wstring> walked = Walk(walker, row.values, change);
      std::vector<std::wstring> expected = {L"c00", L"c01", L"c02", L"c03"};
      if (row.values) expected = {L"c00=old", L"c01=old", L"c02=old", L"c03=old"};
      expected.insert(expected.end(), row.expected.begin() + 3, row.expected.end());
      BOOST_TEST(Narrow(walked) == Narrow(expected));
      // A new walk gives the key as it is now.
      expected = row.expected;
      if (!row.values) expected.insert(expected.begin(), L"a-early");
      BOOST_TEST(Narrow(Walk(walker, row.values, [](DWORD) {})) == Narrow(expected));
      RegCloseKey(other);
      RegCloseKey(walker);
    }
  }
}

// The child given last changes before the next step (through another
// handle). Deleted: the walk goes on with the child after it. A sub-key
// added just before it, and that index asked again: the same child again,
// and the walk goes on after it, so no child comes twice. The walked key
// deleted and made again under its name: the handle's key is gone, so the
// walk gives none of the new key's children.
BOOST_AUTO_TEST_CASE(StepAfterTheChildGivenLastChanged) {
  auto fill = [](HKEY key, bool values) {
    for (int i = 0; i < 4; ++i) {
      if (values) {
        SetText(key, Child(i), L"v");
      } else {
        RegCloseKey(CreateKey(key, Child(i)));
      }
    }
  };
  struct Row {
    const char* what;
    bool values;
    std::function<void(HKEY other)> change;  // after the steps at 0 and 1
    std::vector<DWORD> indexes;              // the steps after the change
    std::string expected;                    // their names; "-" for none
  };
  auto delete_given = [](bool values) {
    return [values](HKEY other) {
      BOOST_REQUIRE_EQUAL(values ? RegDeleteValueW(other, L"C01") : RegDeleteTreeW(other, L"C01"),
                          ERROR_SUCCESS);
    };
  };
  auto remake_key = [fill](bool values) {
    return [fill, values](HKEY) {
      BOOST_REQUIRE_EQUAL(RegDeleteTreeW(HKEY_CURRENT_USER, L"Walk"), ERROR_SUCCESS);
      HKEY again = CreateKey(HKEY_CURRENT_USER, L"Walk");
      fill(again, values);
      RegCloseKey(again);
    };
  };
  const Row rows[] = {
      {"sub-key given last deleted", false, delete_given(false), {2, 3}, "c02 c03 "},
      {"value given last deleted", true, delete_given(true), {2, 3}, "c02 c03 "},
      {"sub-key added before the one given last",
       false,
       [](HKEY other) { RegCloseKey(CreateKey(other, L"c00a")); },
       {1, 2, 3},
       "c01 c02 c03 "},
      {"sub-keys' key made again", false, remake_key(false), {2, 0}, "- - "},
      {"values' key made again", true, remake_key(true), {2, 0}, "- - "},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      tessaron_test::TempRegistry registry;
      HKEY walker = CreateKey(HKEY_CURRENT_USER, L"Walk");
      HKEY other = CreateKey(HKEY_CURRENT_USER, L"Walk");
      fill(other, row.values);
      auto name = [&](DWORD index) {
        const std::wstring step = Step(walker, row.values, index);
        if (step[0] == L'<') return std::string("- ");
        return std::string(step.begin(), step.begin() + std::min(step.find(L'='), step.size())) +
               " ";
      };
      std::string walked = name(0);
      walked += name(1);
      BOOST_TEST(walked == "c00 c01 ");
      row.change(other);
      walked.clear();
      for (DWORD index : row.indexes) walked += name(index);
      BOOST_TEST(walked == row.expected);
      RegCloseKey(other);
      RegCloseKey(walker);
    }
  }
}

// Indexes other than the next one: the same index again gives the same
// child (a retry with a larger buffer), an index behind or ahead gives the
// child at that index, and a walk goes on from there. Each handle keeps its
// own walk, also the predefined root.
BOOST_AUTO_TEST_CASE(AnyIndexGivesTheChildThere) {
  tessaron_test::TempRegistry registry;
  for (int i = 0; i < 8; ++i) RegCloseKey(CreateKey(HKEY_CURRENT_USER, Child(i)));
  HKEY key = nullptr;
  BOOST_REQUIRE_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (bool values : {false, true}) {
    BOOST_TEST_CONTEXT((values ? "values" : "sub-keys")) {
      if (values) {
        for (int i = 0; i < 8; ++i) SetText(HKEY_CURRENT_USER, Child(i), L"v");
      }
      auto name = [values](HKEY handle, DWORD index) {
        const std::wstring step = Step(handle, values, index);
        return std::string(step.begin(), step.begin() + std::min(step.find(L'='), step.size()));
      };
      // Two walks through two handles of one key, interleaved.
      for (DWORD index = 0; index < 8; ++index) {
        BOOST_TEST(name(key, index) == "c0" + std::to_string(index));
        BOOST_TEST(name(HKEY_CURRENT_USER, index) == "c0" + std::to_string(index));
      }
      BOOST_TEST(name(key, 8) == "<259>");
      BOOST_TEST(name(key, 4) == "c04");
      BOOST_TEST(name(key, 4) == "c04");
      BOOST_TEST(name(key, 5) == "c05");
      BOOST_TEST(name(key, 2) == "c02");
      BOOST_TEST(name(key, 7) == "c07");
      BOOST_TEST(name(key, 7) == "c07");
      BOOST_TEST(name(key, 0) == "c00");
      BOOST_TEST(name(key, 0) == "c00");
      BOOST_TEST(name(key, 1) == "c01");
      BOOST_TEST(name(key, 1000) == "<259>");
      BOOST_TEST(name(key, 0xFFFFFFFFu) == "<259>");
      BOOST_TEST(name(key, 0) == "c00");
      // A short buffer gives 234; the same index with room gives the name,
      // and the walk goes on.
      wchar_t small[3];
      DWORD size = 3;
      const LONG status =
          values ? RegEnumValueW(key, 1, small, &size, nullptr, nullptr, nullptr, nullptr)
                 : RegEnumKeyExW(key, 1, small, &size, nullptr, nullptr, nullptr, nullptr);
      BOOST_TEST(status == ERROR_MORE_DATA);
      BOOST_TEST(name(key, 1) == "c01");
      BOOST_TEST(name(key, 2) == "c02");
    }
  }
  RegCloseKey(key);
}

// Index 0 starts over from the first child in the order as it is now,
// whatever the handle's last step gave: a child that came before the one
// given last, or one that replaced it, is given; ERROR_NO_MORE_ITEMS only
// for a key without children. On a key's handle and on a predefined root.
BOOST_AUTO_TEST_CASE(IndexZeroStartsOverFromTheFirstChild) {
  struct Row {
    const char* what;
    bool values;
    std::function<void(HKEY other)> fill;
    std::vector<DWORD> before;  // the steps before the change
    std::string walked;         // their names
    std::function<void(HKEY other)> change;
    std::string after;  // a walk from index 0 after the change
  };
  const Row rows[] = {
      {"sub-key added before the only one",
       false,
       [](HKEY other) { AddKey(other, L"B"); },
       {0, 1},
       "B - ",
       [](HKEY other) { AddKey(other, L"A"); },
       "A B "},
      {"only sub-key replaced by one before it",
       false,
       [](HKEY other) { AddKey(other, L"M"); },
       {0},
       "M ",
       [](HKEY other) {
         DeleteKey(other, L"M");
         AddKey(other, L"C");
       },
       "C "},
      {"only value replaced",
       true,
       [](HKEY other) {
         SetText(other, L"p", L"v");
         SetText(other, L"q", L"v");
         DeleteValue(other, L"p");
       },
       {0},
       "q ",
       [](HKEY other) {
         DeleteValue(other, L"q");
         SetText(other, L"r", L"v");
       },
       "r "},
  };
  for (bool root : {false, true}) {
    for (const Row& row : rows) {
      BOOST_TEST_CONTEXT(row.what << (root ? ", predefined root" : ", key handle")) {
        tessaron_test::TempRegistry registry;
        Handles handles(root);
        row.fill(handles.other);
        BOOST_TEST(Names(handles.walker, row.values, row.before) == row.walked);
        row.change(handles.other);
        BOOST_TEST(NamesFrom(handles.walker, row.values, 0) == row.after);
        // And once more, now from a walk that has ended.
        BOOST_TEST(NamesFrom(handles.walker, row.values, 0) == row.after);
      }
    }
  }
}

// Values deleted while a walk of values stands on or after them: a new
// value's id is never one a deleted value had, so a value set after the
// walk's place comes after it, also when the value given last, or every
// value, was deleted first. A value deleted and set again after the walk
// gave it is a new value and is given again.
BOOST_AUTO_TEST_CASE(NewValuesComeAfterTheWalksPlace) {
  struct Row {
    const char* what;
    DWORD steps;  // taken before the change: "a b c" up to that many
    std::function<void(HKEY other)> change;
    std::string rest;  // the walk's next steps
  };
  const Row rows[] = {
      {"value given last (the newest) deleted, another set", 3,
       [](HKEY other) {
         DeleteValue(other, L"c");
         SetText(other, L"d", L"v");
       },
       "d "},
      {"value given deleted and set again", 2,
       [](HKEY other) {
         DeleteValue(other, L"a");
         SetText(other, L"a", L"v");
       },
       "c a "},
      {"every value deleted with the tree, new ones set", 3,
       [](HKEY other) {
         BOOST_REQUIRE_EQUAL(RegDeleteTreeW(other, nullptr), ERROR_SUCCESS);
         SetText(other, L"x", L"v");
         SetText(other, L"y", L"v");
       },
       "x y "},
  };
  for (bool root : {false, true}) {
    for (const Row& row : rows) {
      BOOST_TEST_CONTEXT(row.what << (root ? ", predefined root" : ", key handle")) {
        tessaron_test::TempRegistry registry;
        Handles handles(root);
        for (const wchar_t* name : {L"a", L"b", L"c"}) SetText(handles.other, name, L"v");
        std::vector<DWORD> steps;
        for (DWORD index = 0; index < row.steps; ++index) steps.push_back(index);
        BOOST_TEST(Names(handles.walker, true, steps) == std::string("a b c ", 2 * row.steps));
        row.change(handles.other);
        BOOST_TEST(NamesFrom(handles.walker, true, row.steps) == row.rest);
      }
    }
  }
}

// A store file as the earlier version made it: its tables (the values' ids
// without a kept mark), a key "Old" with the values a, b and c and a
// sub-key "Sub" with a number, and the default value of the root. It opens
// whole and keeps the same tables, nothing is moved aside, and a value set
// after the newest value (c) was deleted comes after a walk's place.
BOOST_AUTO_TEST_CASE(StoreOfTheEarlierVersionOpensWhole) {
  tessaron_test::TempRegistry registry;
  const std::string file = registry.CurrentUserFile();
  auto le = [](const std::string& ascii) { return tessaron_test::Utf16Bytes(Wide(ascii)); };
  auto folded = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += {'\0', static_cast<char>(std::toupper(c))};
    return out;
  };
  auto schema_of = [&file] {
    ConnectionOwner db;
    std::string schema;
    BOOST_REQUIRE_EQUAL(OpenConnection(file.c_str(), SQLITE_OPEN_READONLY, &db), SQLITE_OK);
    StatementOwner stmt;
    BOOST_REQUIRE_EQUAL(
        PrepareStatement(db.get(), "SELECT sql FROM sqlite_master ORDER BY name", 0, &stmt),
        SQLITE_OK);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      const unsigned char* sql = sqlite3_column_text(stmt.get(), 0);
      schema += sql == nullptr ? "-" : reinterpret_cast<const char*>(sql);
      schema += "\n";
    }
    return schema;
  };
  {
    ConnectionOwner connection;
    BOOST_REQUIRE_EQUAL(
        OpenConnection(file.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &connection),
        SQLITE_OK);
    sqlite3* const db = connection.get();
    const char* const kEarlierStore =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS keys("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
        " name BLOB NOT NULL, fold BLOB NOT NULL, path BLOB NOT NULL UNIQUE,"
        " last_write INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, fold);"
        "CREATE TABLE IF NOT EXISTS vals("
        " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
        " fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
        " UNIQUE(key, fold));"
        "CREATE INDEX IF NOT EXISTS vals_by_order ON vals(key, id);"
        "INSERT INTO keys(id,parent,name,fold,path,last_write) "
        "VALUES(1,0,x'',x'',x'',133000000000000000);"
        "PRAGMA application_id=1414677831;PRAGMA user_version=1;";
    BOOST_REQUIRE_EQUAL(sqlite3_exec(db, kEarlierStore, nullptr, nullptr, nullptr), SQLITE_OK);
    StatementOwner key_owner;
    StatementOwner value_owner;
    BOOST_REQUIRE_EQUAL(PrepareStatement(db,
                                         "INSERT INTO keys(parent,name,fold,path,last_write) "
                                         "VALUES(?,?,?,?,133000000000000000)",
                                         0, &key_owner),
                        SQLITE_OK);
    BOOST_REQUIRE_EQUAL(PrepareStatement(db,
                                         "INSERT INTO vals(key,name,fold,type,data) "
                                         "VALUES(?,?,?,?,?)",
                                         0, &value_owner),
                        SQLITE_OK);
    sqlite3_stmt* const key = key_owner.get();
    sqlite3_stmt* const value = value_owner.get();
    auto blob = [](sqlite3_stmt* stmt, int index, const std::string& bytes) {
      BOOST_REQUIRE_EQUAL(sqlite3_bind_blob(stmt, index, bytes.data(),
                                            static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
                          SQLITE_OK);
    };
    auto add_key = [&](int64_t parent, const std::string& name, const std::string& path) {
      BOOST_REQUIRE_EQUAL(sqlite3_bind_int64(key, 1, parent), SQLITE_OK);
      blob(key, 2, le(name));
      blob(key, 3, folded(name));
      blob(key, 4, folded(path));
      BOOST_REQUIRE_EQUAL(sqlite3_step(key), SQLITE_DONE);
      BOOST_REQUIRE_EQUAL(sqlite3_reset(key), SQLITE_OK);
      return sqlite3_last_insert_rowid(db);
    };
    auto add_value = [&](int64_t parent, const std::string& name, DWORD type,
                         const std::string& data) {
      BOOST_REQUIRE_EQUAL(sqlite3_bind_int64(value, 1, parent), SQLITE_OK);
      blob(value, 2, le(name));
      blob(value, 3, folded(name));
      BOOST_REQUIRE_EQUAL(sqlite3_bind_int64(value, 4, type), SQLITE_OK);
      blob(value, 5, data);
      BOOST_REQUIRE_EQUAL(sqlite3_step(value), SQLITE_DONE);
      BOOST_REQUIRE_EQUAL(sqlite3_reset(value), SQLITE_OK);
    };
    const int64_t old_key = add_key(1, "Old", "Old");
    const int64_t sub_key = add_key(old_key, "Sub", "Old\\Sub");
    add_value(1, "", REG_SZ, le(std::string("root", 5)));
    add_value(sub_key, "n", REG_DWORD, std::string("\x07\0\0\0", 4));
    for (const char* name : {"a", "b", "c"}) {
      add_value(old_key, name, REG_SZ, le(name + std::string(1, '\0')));
    }
  }
  const std::string schema = schema_of();

  BOOST_TEST(tessaron_test::ReadRaw(HKEY_CURRENT_USER, nullptr).bytes ==
             le(std::string("root", 5)));
  BOOST_TEST(tessaron_test::ReadRaw(HKEY_CURRENT_USER, L"old\\SUB", L"N").bytes ==
             std::string("\x07\0\0\0", 4));
  HKEY walker = CreateKey(HKEY_CURRENT_USER, L"Old");
  HKEY other = CreateKey(HKEY_CURRENT_USER, L"Old");
  BOOST_TEST(Narrow(Walk(walker, true, [](DWORD) {})) == "a=a b=b c=c ");
  BOOST_TEST(Narrow(Walk(walker, false, [](DWORD) {})) == "Sub ");
  // The walk stands on c, the newest value.
  BOOST_TEST(Names(walker, true, {0, 1, 2}) == "a b c ");
  DeleteValue(other, L"c");
  SetText(other, L"d", L"d");
  BOOST_TEST(NamesFrom(walker, true, 3) == "d ");
  BOOST_TEST(Narrow(Walk(walker, true, [](DWORD) {})) == "a=a b=b d=d ");
  RegCloseKey(other);
  RegCloseKey(walker);

  // Nothing moved aside, the same tables as before (so the earlier version
  // opens the store too), and all of it there when opened anew.
  for (const auto& entry : boost::filesystem::directory_iterator(registry.folder())) {
    BOOST_TEST(entry.path().filename().string().find(".bad-") == std::string::npos, entry.path());
  }
  ResetRegistryStores();
  BOOST_TEST(schema_of() == schema);
  BOOST_TEST(tessaron_test::ReadRaw(HKEY_CURRENT_USER, nullptr).bytes ==
             le(std::string("root", 5)));
  BOOST_TEST(tessaron_test::ReadRaw(HKEY_CURRENT_USER, L"Old\\Sub", L"n").bytes ==
             std::string("\x07\0\0\0", 4));
  walker = CreateKey(HKEY_CURRENT_USER, L"Old");
  BOOST_TEST(Narrow(Walk(walker, true, [](DWORD) {})) == "a=a b=b d=d ");
  RegCloseKey(walker);
}

// Threads that walk one handle at once (a predefined root's walk is shared
// by the whole process) each get every child at its index, in order.
BOOST_AUTO_TEST_CASE(ThreadsWalkingOneHandleEachGetEveryChild) {
  tessaron_test::TempRegistry registry;
  constexpr int kChildren = 40;
  for (int i = 0; i < kChildren; ++i) {
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, Child(i)));
    SetText(HKEY_CURRENT_USER, Child(i), L"v");
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&wrong, thread] {
      for (int round = 0; round < 30; ++round) {
        const bool values = (thread + round) % 2 == 1;
        DWORD index = 0;
        for (;; ++index) {
          const std::wstring step = Step(HKEY_CURRENT_USER, values, index);
          if (step == L"<259>") break;
          if (step != Child(static_cast<int>(index)) + (values ? L"=v" : L"")) ++wrong;
        }
        if (index != static_cast<DWORD>(kChildren)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  BOOST_TEST(wrong.load() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
