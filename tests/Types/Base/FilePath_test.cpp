// The text rules of TypesDll::File: every table row is checked in the narrow
// and the wide form, which must agree.
#include <boost/test/unit_test.hpp>
#include <string>

#include "Types/Base/File.h"
#include "support/SelfReference.h"

using tessaron_test::WithPartAndWithCopy;
using TypesDll::File;

namespace {

// Turns each byte into one wide character of the same value. The wide string is therefore the same
// text only for ASCII input, which is what every table row uses.
std::wstring W(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

// The narrow and wide overloads of every File text rule are checked against one shared table of
// expected results per rule; in each row the wide form must give the same answer as the narrow
// form.
BOOST_AUTO_TEST_SUITE(FilePath)

BOOST_AUTO_TEST_CASE(Extensions) {
  // Row fields. `cut` is the whole path with the dot and extension removed, and `name_cut` is only
  // the part after the last backslash with them removed. The rows show three rules: a trailing dot
  // is dropped but gives no extension, a leading dot (".profile") makes everything after it the
  // extension, and a dot before a backslash ("dir.x\\file") is not an extension.
  const struct {
    const char* path;
    bool has;
    const char* extension;
    const char* cut;
    const char* name_cut;
  } rows[] = {
      {"test.txt", true, "txt", "test", "test"},
      {"test", false, "", "test", "test"},
      {"test.ddd.", false, "", "test.ddd", "test.ddd"},
      {"test.rrr.444", true, "444", "test.rrr", "test.rrr"},
      {"c:\\1.1\\test.txt", true, "txt", "c:\\1.1\\test", "test"},
      {"c:\\1.1\\test", false, "", "c:\\1.1\\test", "test"},
      {"c:\\1.1\\test.ddd.", false, "", "c:\\1.1\\test.ddd", "test.ddd"},
      {"c:\\1.1\\test.rrr.444", true, "444", "c:\\1.1\\test.rrr", "test.rrr"},
      {".profile", true, "profile", "", ""},
      {"dir.x\\file", false, "", "dir.x\\file", "file"},
      {"A.TXT", true, "TXT", "A", "A"},
      {"", false, "", "", ""},
  };
  for (const auto& row : rows) {
    // Adds the row's path to any failure message, so a failing check names its row even though all
    // rows run in one test case.
    BOOST_TEST_CONTEXT("path " << row.path) {
      std::string path = row.path;
      BOOST_TEST(File::has_extension(path) == row.has);
      BOOST_TEST(File::has_extension(W(path)) == row.has);
      BOOST_TEST(File::get_extension(path) == row.extension);
      BOOST_TEST(File::get_extension(W(path)) == W(row.extension));
      // `cut_extension` edits its argument in place, so it works on copies and `path` stays intact
      // for the checks after it.
      std::string cut = path;
      File::cut_extension(cut);
      std::wstring cut_wide = W(path);
      File::cut_extension(cut_wide);
      BOOST_TEST(cut == row.cut);
      BOOST_TEST(cut_wide == W(row.cut));
      File member(path);
      // Only the narrow text of the member form is compared; the static wide form is covered just
      // above.
      BOOST_TEST(member.cut_extension().str() == row.cut);
      BOOST_TEST(File::get_file_name_cut_extension(path) == row.name_cut);
      BOOST_TEST(File::get_file_name_cut_extension(W(path)) == W(row.name_cut));
    }
  }
}

BOOST_AUTO_TEST_CASE(ExtensionComparisons) {
  // `is_static` and `is_member` are kept apart because the two forms differ on "dir.x\\file". The
  // member form treats "x\\file", the text after the last dot, as the extension, while the static
  // form stops at the separator and sees none. Both forms compare without the dot and ignore case.
  const struct {
    const char* path;
    const char* extension;
    bool is_static;
    bool is_member;
  } rows[] = {
      {"a.TXT", "txt", true, true},
      {"a.TXT", ".txt", false, false},
      {"a", "", true, true},
      {"a.", "", true, true},  // static: no extension; member: empty text after the dot
      {"dir.x\\file", "x\\file", false, true},
      {"dir.x\\file", "", true, false},
      {"a.b.c", "c", true, true},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path << " extension " << row.extension) {
      BOOST_TEST(File::is_extension(std::string(row.path), std::string(row.extension)) ==
                 row.is_static);
      BOOST_TEST(File::is_extension(W(row.path), W(row.extension)) == row.is_static);
      BOOST_TEST(File(row.path).is_extension(File(row.extension)) == row.is_member);
    }
  }
}

BOOST_AUTO_TEST_CASE(AbsolutePathsAndRoots) {
  // Per the rows, a path is absolute when it starts with two backslashes or holds a colon, as in
  // "x:" or "a\\b:c". A single leading backslash is not enough. The root is the drive part, the
  // "\\\\server\\share" part only when a name follows the share, or the first folder of a relative
  // path ("alda").
  const struct {
    const char* path;
    bool absolute;
    const char* root;
  } rows[] = {
      {"path", false, ""},
      {"path.txt", false, ""},
      {"alda\\path.txt", false, "alda"},
      {"\\alda\\path.txt", false, ""},
      {"x:\\alda\\path.txt", true, "x:"},
      {"\\\\server\\alda\\path.txt", true, "\\\\server\\alda"},
      {"\\\\server\\alda", true, ""},
      {"\\\\server", true, ""},
      {"\\\\", true, ""},
      {"\\", false, ""},
      {"", false, ""},
      {"a\\b:c", true, "a\\b:"},
      {"c:/dir/f.txt", true, "c:"},
      {"//server/share", false, ""},  // a forward slash is no separator
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      std::string path = row.path;
      BOOST_TEST(File::is_absolute_path(path) == row.absolute);
      BOOST_TEST(File::is_absolute_path(W(path)) == row.absolute);
      // The relative test is checked to be the exact negation of the absolute test on every row,
      // including the empty path.
      BOOST_TEST(File::is_relative_path(path) == !row.absolute);
      BOOST_TEST(File::is_relative_path(W(path)) == !row.absolute);
      BOOST_TEST(File(path).is_absolute_path() == row.absolute);
      BOOST_TEST(File(path).is_relative_path() == !row.absolute);
      BOOST_TEST(File::get_root(path) == row.root);
      BOOST_TEST(File::get_root(W(path)) == W(row.root));
    }
  }
}

BOOST_AUTO_TEST_CASE(NamesAndFolders) {
  // Only backslashes split a path, so "c:/dir/f.txt" is all name with an empty folder. The folder
  // keeps its trailing backslash, and "C:\\a\\" gives an empty name.
  const struct {
    const char* path;
    const char* name;
    const char* folder;
  } rows[] = {
      {"C:\\a\\", "", "C:\\a\\"},
      {"b.txt", "b.txt", ""},
      {"c:/dir/f.txt", "c:/dir/f.txt", ""},
      {"C:\\a\\b.txt", "b.txt", "C:\\a\\"},
      {"\\", "", "\\"},
      {"", "", ""},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      BOOST_TEST(File::get_file_name(std::string(row.path)) == row.name);
      BOOST_TEST(File::get_file_name(W(row.path)) == W(row.name));
      BOOST_TEST(File(row.path).get_file_name().str() == row.name);
      BOOST_TEST(File::get_file_path(std::string(row.path)) == row.folder);
      BOOST_TEST(File::get_file_path(W(row.path)) == W(row.folder));
    }
  }
}

BOOST_AUTO_TEST_CASE(SlashEdits) {
  // `add_slash_to_path` appends a backslash only when one is not already last, so the second call
  // on "a" changes nothing. An empty path becomes "\\".
  std::string empty;
  File::add_slash_to_path(empty);
  BOOST_TEST(empty == "\\");
  std::wstring wide = L"a";
  File::add_slash_to_path(wide);
  File::add_slash_to_path(wide);
  BOOST_TEST(wide == L"a\\");
  std::string two = "a\\\\";
  // Only one trailing backslash is removed: "a\\\\" becomes "a\\". A path with none is left as it
  // is.
  File::cut_last_slash_from_path(two);
  BOOST_TEST(two == "a\\");
  std::wstring none = L"a";
  File::cut_last_slash_from_path(none);
  BOOST_TEST(none == L"a");

  File file;
  // Prepends a backslash only when none is first, so calling it twice on "a" gives "\\a" and not
  // "\\\\a". The empty File becomes "\\".
  file.insert_slash_to_path();
  BOOST_TEST(file.str() == "\\");
  file = File("a");
  file.insert_slash_to_path();
  file.insert_slash_to_path();
  BOOST_TEST(file.str() == "\\a");
  BOOST_TEST(file.is_first_char_a_slash());
  BOOST_TEST(!file.is_last_char_a_slash());
  BOOST_TEST(!File().is_first_char_a_slash());
  BOOST_TEST(!File::is_last_char_a_slash(std::string()));
  BOOST_TEST(File::is_last_char_a_slash(std::wstring(L"x\\")));
  // Per these three checks, a root is present once the text holds any backslash, first or inside.
  BOOST_TEST(File("a\\b").has_root());
  BOOST_TEST(File("\\a").has_root());
  BOOST_TEST(!File("a").has_root());

  const struct {
    // The last folder or file name is dropped and the separator before it is kept. A trailing
    // backslash is dropped first: "C:\\a\\b\\" becomes "C:\\a\\". A name with no separator before
    // it stays as it is, so "name\\" becomes "name".
    const char* path;
    const char* cut;
  } folders[] = {
      {"C:\\a\\b.txt", "C:\\a\\"},
      {"C:\\a\\b\\", "C:\\a\\"},
      {"name", "name"},
      {"name\\", "name"},
      {"\\", ""},
      {"", ""},
  };
  for (const auto& row : folders) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      File f(row.path);
      f.cut_last_folder_or_file_name();
      BOOST_TEST(f.str() == row.cut);
    }
  }
}

BOOST_AUTO_TEST_CASE(Joins) {
  // Exactly one backslash ends up at the seam, whichever side already had one. In "\\a" plus
  // "b\\", insert gives "b\\a" and drops the trailing backslash of `path`. An empty name still
  // adds the separator, while an empty path takes the name unchanged.
  const struct {
    const char* path;
    const char* name;
    const char* appended;
    const char* inserted;  // `name` put in front of `path`
  } rows[] = {
      {"C:\\a", "b.txt", "C:\\a\\b.txt", "b.txt\\C:\\a"},
      {"C:\\a\\", "\\b", "C:\\a\\b", "\\b\\C:\\a\\"},
      {"C:\\a", "", "C:\\a\\", "\\C:\\a"},
      {"", "x\\y", "x\\y", "x\\y"},
      {"a\\", "b", "a\\b", "b\\a\\"},
      {"\\a", "b\\", "\\a\\b\\", "b\\a"},
      {"a", "\\b", "a\\b", "\\b\\a"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path << " name " << row.name) {
      File appended(row.path);
      appended.append_folder_or_file_name(File(row.name));
      BOOST_TEST(appended.str() == row.appended);
      File inserted(row.path);
      inserted.insert_folder_or_file_name(File(row.name));
      BOOST_TEST(inserted.str() == row.inserted);
    }
  }
}

// A path joined with itself: the join reads the other path before it
// changes its own, so `f.append_folder_or_file_name(f)` is the join with a
// copy.
BOOST_AUTO_TEST_CASE(JoinsWithItself) {
  const struct {
    const char* path;
    const char* appended;
    const char* inserted;
  } rows[] = {
      {"a", "a\\a", "a\\a"},
      {"\\a\\", "\\a\\a\\", "\\a\\a\\"},
      {"C:\\Program Files\\Velorin\\Data",
       "C:\\Program Files\\Velorin\\Data\\C:\\Program Files\\Velorin\\Data",
       "C:\\Program Files\\Velorin\\Data\\C:\\Program Files\\Velorin\\Data"},
  };
  // Returns its argument unchanged, so the part that is joined is the whole File the join runs on.
  const auto itself = [](const File& f) -> const File& { return f; };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path) {
      const auto [appended, appended_copy] = WithPartAndWithCopy(
          File(row.path), itself,
          [](File& f, const File& name) { f.append_folder_or_file_name(name); });
      BOOST_TEST(appended.str() == appended_copy.str());
      BOOST_TEST(appended.str() == row.appended);
      const auto [inserted, inserted_copy] = WithPartAndWithCopy(
          File(row.path), itself,
          [](File& f, const File& prefix) { f.insert_folder_or_file_name(prefix); });
      BOOST_TEST(inserted.str() == inserted_copy.str());
      BOOST_TEST(inserted.str() == row.inserted);
    }
  }
}

BOOST_AUTO_TEST_CASE(CutRoot) {
  // `cut_root` returns the root and leaves the rest without the separator after it. For "\\a" the
  // root is empty but the leading backslash still goes.
  File path("C:\\a\\b.txt");
  BOOST_TEST(path.cut_root().str() == "C:");
  BOOST_TEST(path.str() == "a\\b.txt");
  File rooted("\\a");
  BOOST_TEST(rooted.cut_root().str() == "");
  BOOST_TEST(rooted.str() == "a");
  File plain("a");
  BOOST_TEST(plain.cut_root().str() == "");
  BOOST_TEST(plain.str() == "a");
}

BOOST_AUTO_TEST_CASE(ComparisonsIgnoreCase) {
  // Comparing with a C string ignores case in both directions, while a length difference still
  // makes paths unequal.
  BOOST_TEST((File("C:\\Dir\\A.txt") == "c:\\dir\\a.TXT"));
  BOOST_TEST((File("abc") != "abcd"));
  BOOST_TEST(!(File("abc") != "ABC"));
  BOOST_TEST(File::to_lower(std::string("A\\B.TXT")) == "a\\b.txt");
  BOOST_TEST(File::to_lower(std::wstring(L"A\\B1.TXT")) == L"a\\b1.txt");

  const struct {
    // `is_under_path` is a case-insensitive prefix test with no check for a separator boundary, so
    // "C:\\AB" covers "c:\\abc\\x". An empty base covers every path.
    const char* path;
    const char* base;
    bool under;
  } rows[] = {
      {"c:\\abc\\x", "C:\\AB", true},  // no separator boundary
      {"c:\\abc", "c:\\abc", true},   {"c:\\a", "c:\\abc", false},
      {"anything", "", true},         {"c:\\b\\x", "c:\\a", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path << " base " << row.base) {
      BOOST_TEST(File::is_under_path(std::string(row.path), std::string(row.base)) == row.under);
      BOOST_TEST(File::is_under_path(W(row.path), W(row.base)) == row.under);
    }
  }
}

BOOST_AUTO_TEST_CASE(PointsTo) {
  // A case-insensitive match, as a prefix of `b` or (per the "semmi\\" row) as a folder inside it,
  // counts. An empty string on either side never points.
  const struct {
    const char* a;
    const char* b;
    bool points;
  } rows[] = {
      {"c:\\valami\\semmi", "c:\\valami\\semmi\\kecskebeka", true},
      {"C:\\VALAMI\\semmi", "c:\\Valami\\SEMMI\\kecskebeka", true},
      {"akrmi", "semmi", false},
      {"akarmi", "semmi", false},
      {"akaarmi", "semmi", false},
      {"akaarmi", "akaarmi", true},
      {"semmi\\", "c:\\valami\\semmi", true},  // inside, not only a prefix
      {"", "x", false},
      {"x", "", false},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("a " << row.a << " b " << row.b) {
      BOOST_TEST(File::is_file_points_to(std::string(row.a), std::string(row.b)) == row.points);
      BOOST_TEST(File::is_file_points_to(W(row.a), W(row.b)) == row.points);
    }
  }
}

BOOST_AUTO_TEST_CASE(RelativePaths) {
  // The result is true, and the path is rewritten, only when the base matches the start of the
  // path ignoring case and ends on a backslash of the path. "c:\\1" against itself fails because
  // no separator follows, while "c:\\1\\" against itself leaves "". On a false result the path is
  // unchanged.
  const struct {
    const char* path;
    const char* base;
    bool made;
    const char* result;
  } rows[] = {
      {"c:\\1\\vector_hibas.txt", "c:\\1", true, "vector_hibas.txt"},
      {"c:\\1\\vector_hibas.txt", "c:\\1\\", true, "vector_hibas.txt"},
      {"C:\\1\\Sub\\f.txt", "c:\\1", true, "Sub\\f.txt"},
      {"c:\\1\\vector_hibas.txt", "c:\\2\\", false, "c:\\1\\vector_hibas.txt"},
      {"c:\\1\\vector_hibas.txt", "1\\", false, "c:\\1\\vector_hibas.txt"},
      {"vector_hibas.txt", "\\1\\", false, "vector_hibas.txt"},
      {"vector_hibas.txt", "", false, "vector_hibas.txt"},
      {"", "c:\\2\\", false, ""},
      // The base must end at a separator of the path: no real character of
      // a name is dropped.
      {"c:\\abc\\x", "C:\\AB", false, "c:\\abc\\x"},
      {"c:\\1", "c:\\1", false, "c:\\1"},
      {"c:\\1\\", "c:\\1\\", true, ""},
      {"c:\\x", "c:\\", true, "x"},
      {"\\\\srv\\share\\a", "\\\\srv\\share", true, "a"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("path " << row.path << " base " << row.base) {
      std::string narrow = row.path;
      BOOST_TEST(File::make_relative_path(narrow, row.base) == row.made);
      BOOST_TEST(narrow == row.result);
      std::wstring wide = W(row.path);
      BOOST_TEST(File::make_relative_path(wide, W(row.base)) == row.made);
      BOOST_TEST(wide == W(row.result));
    }
  }
}

BOOST_AUTO_TEST_CASE(LengthsAndCodePages) {
  // 259 characters is the longest valid path and 260 is rejected. A wide path counts characters,
  // so 259 wide é still pass.
  BOOST_TEST(File::is_path_length_valid(std::string(259, 'a')));
  BOOST_TEST(!File::is_path_length_valid(std::string(260, 'a')));
  BOOST_TEST(File::is_path_length_valid(std::wstring(259, L'\x00E9')));
  BOOST_TEST(!File::is_path_length_valid(std::wstring(260, L'a')));
  // The narrow limit counts bytes: 130 two-byte characters are too long.
  std::string utf8;
  // 130 × 2 bytes = 260 bytes, one past the narrow limit.
  for (int i = 0; i < 130; ++i) utf8 += "\xC3\xA9";
  BOOST_TEST(!File::is_path_length_valid(utf8));

  // Per the comments here, the mbcs test asks whether every character exists in Windows-1252. The
  // UTF-8 test rejects the lone surrogate 0xD800, which has no UTF-8 form.
  BOOST_TEST(File::is_path_compatible_with_mbcs(L""));
  BOOST_TEST(File::is_path_compatible_with_mbcs(L"C:\\caf\x00E9\\x"));  // in Windows-1252
  BOOST_TEST(!File::is_path_compatible_with_mbcs(L"C:\\\x0416"));       // Cyrillic is not
  BOOST_TEST(File::is_path_compatible_with_utf8(L"C:\\\x0416\\\x00E9"));
  BOOST_TEST(!File::is_path_compatible_with_utf8(std::wstring(1, wchar_t(0xD800))));
}

BOOST_AUTO_TEST_SUITE_END()
