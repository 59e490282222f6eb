// Version stamping of AssemblyInfo sources and resource scripts: the edition
// table, the block of each edition, the rewritten attribute or definition,
// and the messages of every failure with the text left unchanged.
#include "Wrenlib/Tools/VersionStamp.h"

#include <boost/test/unit_test.hpp>
#include <string>

#include "Wrenlib/Tools/internal/VersionStamp.h"

using Wrenlib::Check::modifyAssembyVersions;
using Wrenlib::Check::modifyDefineValue;
using Wrenlib::Check::modifyRcVersions;

namespace {

// An AssemblyInfo source with one block per edition; each block's versions
// are given by the arguments.
std::string AssemblyInfo(const std::string& nova, const std::string& rv, const std::string& other,
                         const std::string& eol = "\r\n") {
  return "using System.Reflection;" + eol + "#if ON_NOVA" + eol +
         "[assembly: AssemblyTitle(\"Nova\")]" + eol + "[assembly: AssemblyVersion" + nova + "]" +
         eol + "[assembly: AssemblyFileVersion" + nova + "]" + eol + "#elif RV_EDITION" + eol +
         "[assembly: AssemblyVersion" + rv + "]" + eol + "[assembly: AssemblyFileVersion" + rv +
         "]" + eol + "#else" + eol + "[assembly: AssemblyVersion" + other + "]" + eol +
         "[assembly: AssemblyFileVersion" + other + "]" + eol + "#endif" + eol;
}

// A resource script with one version definition per edition, "\r\n" line
// ends unless told.
std::wstring ResourceScript(const std::wstring& nova, const std::wstring& rv,
                            const std::wstring& other, const std::wstring& eol = L"\r\n") {
  return L"\xFEFF// resource script" + eol + L"#if ON_NOVA" + eol + L"#define TYPES_LOCAL_VERSION" +
         nova + eol + L"#elif RV_EDITION" + eol + L"#define TYPES_LOCAL_VERSION" + rv + eol +
         L"#else" + eol + L"#define TYPES_LOCAL_VERSION" + other + eol + L"#endif" + eol +
         L"VS_VERSION_INFO VERSIONINFO" + eol;
}

const char kOld[] = "(\"2025.0.1.100\")";
const wchar_t kOldW[] = L" \"2025.0.1.100\"";

}  // namespace

BOOST_AUTO_TEST_CASE(AssemblyVersionsOfEachEdition) {
  const struct {
    const char* edition;
    std::string expected;
  } rows[] = {
      {"", AssemblyInfo(kOld, kOld, "(\"2026.1.1.237\")")},
      {"rv", AssemblyInfo(kOld, "(\"2026.2.1.237\")", kOld)},
      {"RV", AssemblyInfo(kOld, "(\"2026.2.1.237\")", kOld)},
      {"NoVa", AssemblyInfo("(\"2026.3.1.237\")", kOld, kOld)},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("edition '" << row.edition << "'") {
      std::string text = AssemblyInfo(kOld, kOld, kOld);
      std::string message = "untouched";
      BOOST_TEST(modifyAssembyVersions(text, row.edition, 2026, 237, message));
      BOOST_TEST(text == row.expected);
      BOOST_TEST(message == "untouched");
    }
  }
  // Whatever stood between the name and "]" goes, and the numbers are
  // written as they are, a negative one with its sign; LF line ends do.
  std::string text = AssemblyInfo(kOld, kOld, " ( \"1.0.*\" ) ", "\n");
  std::string message;
  BOOST_TEST(modifyAssembyVersions(text, "", -1, -5, message));
  BOOST_TEST(text == AssemblyInfo(kOld, kOld, "(\"-1.1.1.-5\")", "\n"));
}

BOOST_AUTO_TEST_CASE(AssemblyVersionFailuresLeaveTheText) {
  const struct {
    std::string text;
    const char* edition;
    const char* message;
  } rows[] = {
      {AssemblyInfo(kOld, kOld, kOld), "pro", "unknown special edition"},
      {"[assembly: AssemblyVersion(\"1\")]\n#if ON_NOVA\n", "rv", "first define not found"},
      {"#elif RV_EDITION\n[assembly: AssemblyVersion(\"1\")]\n", "rv", "next define not found"},
      {"#else\nusing System;\n#endif\n[assembly: AssemblyVersion(\"1\")]\n", "",
       "[assembly: not found"},
      // Only the file version in the block: the first name is missing.
      {"#else\n[assembly: AssemblyFileVersion(\"1\")]\n#endif\n", "",
       "keyword: AssemblyVersion not found"},
      // The first name was rewritten in the block, the second is missing:
      // the text keeps the old first version too.
      {"#else\n[assembly: AssemblyVersion(\"1\")]\n#endif\n[assembly: AssemblyFileVersion]", "",
       "keyword: AssemblyFileVersion not found"},
      {"#else\n[assembly: AssemblyVersion(\"1\")\n#endif\n]", "", "[assembly: close not found"},
      {"#else\n[assembly: AssemblyVersion(\"1\")]\n[assembly: AssemblyFileVersion(\"1\")\n#end", "",
       "[assembly: close not found"},
      // The name must follow the block's first "[assembly:".
      {"#else\nAssemblyVersion AssemblyFileVersion [assembly: x]\n#endif", "",
       "keyword: AssemblyVersion not found"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("text " << row.text) {
      std::string text = row.text;
      std::string message;
      BOOST_TEST(!modifyAssembyVersions(text, row.edition, 2026, 237, message));
      BOOST_TEST(message == row.message);
      BOOST_TEST(text == row.text);
    }
  }
}

BOOST_AUTO_TEST_CASE(ResourceVersionsOfEachEdition) {
  const struct {
    const wchar_t* edition;
    std::wstring expected;
  } rows[] = {
      {L"", ResourceScript(kOldW, kOldW, L"\t\"2026.1.1.237\"")},
      {L"Rv", ResourceScript(kOldW, L"\t\"2026.2.1.237\"", kOldW)},
      {L"nova", ResourceScript(L"\t\"2026.3.1.237\"", kOldW, kOldW)},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("edition '" << row.edition << "'") {
      std::wstring text = ResourceScript(kOldW, kOldW, kOldW);
      std::string message = "untouched";
      BOOST_TEST(modifyRcVersions(text, row.edition, 2026, 237, message));
      BOOST_TEST(text == row.expected);
      BOOST_TEST(message == "untouched");
    }
  }
  // Everything from the name to the line's "\r" is replaced, a comment too.
  std::wstring text = ResourceScript(kOldW, L"  \"1\" // old", kOldW);
  std::string message;
  BOOST_TEST(modifyRcVersions(text, L"rv", 2026, 12, message));
  BOOST_TEST(text == ResourceScript(kOldW, L"\t\"2026.2.1.12\"", kOldW));
}

BOOST_AUTO_TEST_CASE(ResourceVersionFailuresLeaveTheText) {
  const struct {
    std::wstring text;
    const wchar_t* edition;
    const char* message;
  } rows[] = {
      {ResourceScript(kOldW, kOldW, kOldW), L"x", "unknown special edition"},
      {L"#define TYPES_LOCAL_VERSION \"1\"\r\n", L"", "first define not found"},
      {L"#else\r\nVS_VERSION_INFO\r\n", L"", "next define not found"},
      // The marker itself is no "#define": the search starts after its "#".
      {L"#else", L"", "next define not found"},
      {L"#else\r\n#define TYPES_LOCAL_VERSION \"1\"", L"", "next define not found 2"},
      // Only the line of the first "#define" after the marker counts.
      {L"#else\r\n#define OTHER 1\r\n#define TYPES_LOCAL_VERSION \"1\"\r\n", L"",
       "keyword: TYPES_LOCAL_VERSION not found"},
      // Bare line feeds: no "\r" closes the value.
      {ResourceScript(kOldW, kOldW, kOldW, L"\n"), L"", "\n: close not found"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("row " << &row - rows) {
      std::wstring text = row.text;
      std::string message;
      BOOST_TEST(!modifyRcVersions(text, row.edition, 2026, 237, message));
      BOOST_TEST(message == row.message);
      BOOST_TEST(text == row.text);
    }
  }
  // A block without "#define", which the whole-text operation never hands
  // over.
  std::wstring block = L"#else\r\n";
  std::string message;
  BOOST_TEST(!modifyDefineValue(block, L"TYPES_LOCAL_VERSION", 2026, 1, 237, message));
  BOOST_TEST(message == "#define: not found");
  BOOST_TEST(block == L"#else\r\n");
}
