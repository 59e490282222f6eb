// Formula tokens: cutting, classifying and joining, the quote and bracket
// errors with their positions, the token texts and the fixed vocabularies.
// The hand-written scanners are checked against the regular expressions
// they stand for.
#include <boost/regex.hpp>
#include <boost/test/unit_test.hpp>
#include <cstdlib>
#include <ctime>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Types/Elements/FormulaToken.h"
#include "support/FormulaFixtures.h"
#include "support/VirtualSlot.h"

using namespace tessaron_test;
using namespace TypesDll::Property;

// Allocations can be made to fail: with g_allocations_left at n >= 0, the
// allocation after the next n throws std::bad_alloc; at -1 none fails.
namespace {
long g_allocations_left = -1;
}  // namespace

void* operator new(std::size_t size) {
  if (g_allocations_left == 0) {
    g_allocations_left = -1;
    throw std::bad_alloc();
  }
  if (g_allocations_left > 0) --g_allocations_left;
  if (void* bytes = std::malloc(size == 0 ? 1 : size)) return bytes;
  throw std::bad_alloc();
}
// Out of line, so the compiler does not pair an inlined free() with the
// operator new of the caller.
__attribute__((noinline)) void operator delete(void* bytes) noexcept { std::free(bytes); }
__attribute__((noinline)) void operator delete(void* bytes, std::size_t) noexcept {
  std::free(bytes);
}

namespace {

// A token as "Kind:text@start-end", with the value of literals and keywords.
std::string Describe(const Token& token) {
  std::string kind = "Token";
  std::string extra;
  if (typeid(token) == typeid(Identifier)) kind = "Id";
  if (typeid(token) == typeid(WhiteSpace)) kind = "Ws";
  if (auto* s = dynamic_cast<const Separator*>(&token)) kind = "Sep" + std::to_string(s->kind);
  if (auto* o = dynamic_cast<const Operator*>(&token)) kind = "Op" + std::to_string(o->type);
  if (auto* f = dynamic_cast<const FunctionKeyword*>(&token)) kind = "Fn" + std::to_string(f->kind);
  if (auto* n = dynamic_cast<const NumericLiteral*>(&token)) {
    kind = "Num";
    extra = "=" + Number(n->value);
  }
  if (auto* s = dynamic_cast<const StringLiteral*>(&token)) {
    kind = "Str";
    extra = "=" + Narrow(s->value);
  }
  if (auto* u = dynamic_cast<const UnitKeyword*>(&token)) {
    kind = "Unit";
    extra = "=" + Narrow(u->unit.toString());
  }
  return kind + ":" + Narrow(token.text) + extra + "@" + std::to_string(token.position.first) +
         "-" + std::to_string(token.position.second);
}

// Processor time of this process in seconds: unlike the wall clock it does
// not grow while a loaded machine keeps the test waiting.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string Tokens(const std::wstring& text) {
  const Formula formula = Process(text, 1, true);
  std::string out;
  for (const auto& token : formula.tokens) out += (out.empty() ? "" : " ") + Describe(*token);
  return out;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(FormulaTokens)

BOOST_AUTO_TEST_CASE(TextsBecomeTokens) {
  struct Row {
    const wchar_t* text;
    const char* tokens;
  };
  const Row rows[] = {
      {L"a b", "Id:a b@0-3"},
      {L"a  2", "Id:a  2@0-4"},
      {L"2 a", "Num:2=2@0-1 Id:a@2-3"},
      {L"Wall height 2", "Id:Wall height 2@0-13"},
      {L"a 5mm", "Id:a 5@0-3 Unit:mm=mm@3-5"},
      {L"5 mm", "Num:5=5@0-1 Unit:mm=mm@2-4"},
      {L"5mm", "Num:5=5@0-1 Unit:mm=mm@1-3"},
      {L"2.5cm2", "Num:2.5=2.5@0-3 Unit:cm2=cm^2@3-6"},
      {L"2.mm", "Num:2.=2@0-2 Unit:mm=mm@2-4"},
      {L"sin", "Fn1:sin@0-3"},
      {L"Sin(x)", "Fn1:Sin@0-3 Sep1:(@3-4 Id:x@4-5 Sep2:)@5-6"},
      {L"ROUNDdown", "Fn19:ROUNDdown@0-9"},
      {L"sinx", "Id:sinx@0-4"},
      {L"1e5", "Id:1e5@0-3"},
      {L".5", "Id:.5@0-2"},
      {L"-5", "Op2:-@0-1 Num:5=5@1-2"},
      {L"+5", "Op1:+@0-1 Num:5=5@1-2"},
      {L"[Wall-height]", "Id:Wall-height@0-13"},
      {L"[a\\]b]", "Id:a]b@0-6"},
      {L"[a b] + 1", "Id:a b@0-5 Op1:+@6-7 Num:1=1@8-9"},
      {L"\"x+y\"", "Str:\"x+y\"=x+y@0-5"},
      {L"\"a\\\"b\"", "Str:\"a\\\"b\"=a\"b@0-6"},
      {L"\"C:\\d\"", "Str:\"C:\\d\"=C:\\d@0-6"},
      {L"\"a\nb\"", "Id:\"a\nb\"@0-5"},
      {L"\"ab\n\"", "Str:\"ab\n\"=ab\n@0-5"},
      {L"a<=b", "Id:a@0-1 Op10:<=@1-3 Id:b@3-4"},
      {L"a=<b", "Id:a@0-1 Op6:=@1-2 Op9:<@2-3 Id:b@3-4"},
      {L"a!b", "Id:a!b@0-3"},
      {L"x!=1", "Id:x@0-1 Op11:!=@1-3 Num:1=1@3-4"},
      {L"ab\"c d\"", "Id:ab@0-2 Str:\"c d\"=c d@2-7"},
      {L"a,\"b+c\"", "Id:a@0-1 Sep3:,@1-2 Str:\"b+c\"=b+c@2-7"},
      {L"IF(H > 2 m, 1, 0)",
       "Fn11:IF@0-2 Sep1:(@2-3 Id:H@3-4 Op7:>@5-6 Num:2=2@7-8 Unit:m=m@9-10 Sep3:,@10-11 "
       "Num:1=1@12-13 Sep3:,@13-14 Num:0=0@15-16 Sep2:)@16-17"},
      {L"\u00B0 rad km3", "Unit:\u00B0=\u00B0@0-1 Unit:rad=rad@2-5 Unit:km3=km^3@6-9"},
      {L"  ", ""},
      {L"", ""},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      BOOST_TEST(Tokens(row.text) == std::string(row.tokens));
    }
  }
}

// White space joins a name with the name or number after it, and a joined
// name goes on joining; any other white space goes.
BOOST_AUTO_TEST_CASE(WordsOfANameJoin) {
  struct Row {
    const wchar_t* text;
    const char* tokens;
  };
  const Row rows[] = {
      {L"a b c", "Id:a b c@0-5"},
      {L"a 2 b 3", "Id:a 2 b 3@0-7"},
      {L"a 2 3", "Id:a 2 3@0-5"},
      {L"a\t \nb", "Id:a\t \nb@0-5"},
      {L" a b ", "Id:a b@1-4"},
      {L"2 a b", "Num:2=2@0-1 Id:a b@2-5"},
      {L"1 2", "Num:1=1@0-1 Num:2=2@2-3"},
      {L"a b+c d", "Id:a b@0-3 Op1:+@3-4 Id:c d@4-7"},
      {L"a b + c", "Id:a b@0-3 Op1:+@4-5 Id:c@6-7"},
      {L"a mm b", "Id:a@0-1 Unit:mm=mm@2-4 Id:b@5-6"},
      {L"a sin b", "Id:a@0-1 Fn1:sin@2-5 Id:b@6-7"},
      {L"a \"s\" b", "Id:a@0-1 Str:\"s\"=s@2-5 Id:b@6-7"},
      {L"a (b)", "Id:a@0-1 Sep1:(@2-3 Id:b@3-4 Sep2:)@4-5"},
      {L"[a] b [c d]", "Id:a b c d@0-11"},
      {L"[x\\]] 2", "Id:x] 2@0-7"},
      {L"a 2mm b", "Id:a 2@0-3 Unit:mm=mm@3-5 Id:b@6-7"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      BOOST_TEST(Tokens(row.text) == std::string(row.tokens));
    }
  }

  // A name of many words is one identifier over the whole text.
  std::wstring name;
  for (int i = 0; i < 30000; ++i) name += i % 3 == 2 ? L"7 " : L"word\t";
  name += L"end";
  const Formula formula = Process(name, 1, true);
  BOOST_REQUIRE_EQUAL(formula.tokens.size(), 1u);
  const auto& only = *formula.tokens[0];
  BOOST_TEST((typeid(only) == typeid(Identifier)));
  BOOST_TEST((formula.tokens[0]->text == name));
  BOOST_TEST((formula.tokens[0]->position == Position{0, name.size()}));
}

// A call that fails keeps the tokens it appended, each of them whole, when
// an allocation fails at any point, while joining the words of a name too.
BOOST_AUTO_TEST_CASE(FailedAllocationsKeepTheTokensWhole) {
  const std::wstring text = L"1 + a b";  // seven tokens before white space goes
  int failures_while_joining = 0;
  for (long n = 0;; ++n) {
    Formula formula;
    formula.mode = 1;
    formula.text = text;
    bool failed = false;
    g_allocations_left = n;
    try {
      formula.processFormula(true);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    g_allocations_left = -1;
    BOOST_TEST_CONTEXT("allocation " << n) {
      for (const auto& token : formula.tokens) BOOST_REQUIRE(token != nullptr);
    }
    if (!failed) break;
    if (formula.tokens.size() == 7u) ++failures_while_joining;
  }
  BOOST_TEST(failures_while_joining > 0);
}

BOOST_AUTO_TEST_CASE(PositionsCountUtf16Units) {
  // U+1F600 as its two surrogate units: the name spans two positions.
  const Formula formula = Process(L"\xD83D\xDE00+1 \"\xD83D\xDE00\"", 1, true);
  BOOST_TEST(formula.tokens.size() == 4u);
  BOOST_TEST((formula.tokens[0]->position == Position{0, 2}));
  BOOST_TEST((formula.tokens[1]->position == Position{2, 3}));
  BOOST_TEST(ErrorOf([] { Process(L"\xD83D\xDE00 \"\xD83D\xDE00", 1, true); }).position ==
             (Position{3, 6}));
}

BOOST_AUTO_TEST_CASE(UnpairedQuotesAndBrackets) {
  struct Row {
    const wchar_t* text;
    int code;
    uint64_t start;
    uint64_t end;
  };
  const Row rows[] = {
      {L"\"abc", 1981, 0, 4},      {L"[abc", 1980, 0, 4},    {L"a ] b", 1980, 2, 5},
      {L"a\"b", 1981, 0, 3},       {L"a]b", 1980, 0, 3},     {L"a[b", 1980, 0, 3},
      {L"1 + \"\\\"", 1981, 4, 7}, {L"x a\"b ", 1981, 2, 6}, {L"[a\\]", 1980, 0, 4},
      {L"x ]a[", 1980, 2, 5},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Narrow(row.text)) {
      const Raised raised = ErrorOf([&] { Process(row.text, 1, true); });
      BOOST_TEST(raised.code == row.code);
      BOOST_TEST((raised.position == Position{row.start, row.end}));
    }
  }
}

BOOST_AUTO_TEST_CASE(IdentifierFormulas) {
  BOOST_TEST(Process(L"Length", 1, true).isIdentifier());
  BOOST_TEST(Process(L"[Length 2]", 1, true).isIdentifier());
  BOOST_TEST(!Process(L"Length+1", 1, true).isIdentifier());
  BOOST_TEST(!Process(L"", 1, true).isIdentifier());
  // Tokens only: no tree, the root stays.
  Formula formula;
  formula.text = L"1 + 2";
  formula.root = 7;
  formula.processFormula(true);
  BOOST_TEST(formula.tokens.size() == 3u);
  BOOST_TEST(formula.expressions.empty());
  BOOST_TEST(formula.root == 7u);
}

BOOST_AUTO_TEST_CASE(TokenTexts) {
  NumericLiteral number;
  number.setText(L"  12.5");
  BOOST_TEST(number.value == 12.5);
  BOOST_CHECK_THROW(number.setText(L"abc"), std::invalid_argument);
  BOOST_CHECK_THROW(number.setText(L"1" + std::wstring(400, L'0')), std::out_of_range);
  BOOST_CHECK_THROW(number.setText(L"-1" + std::wstring(400, L'0')), std::out_of_range);
  BOOST_TEST(number.value == 12.5);
  // A number too large for a double, written out, escapes as the standard
  // error, not as a FormulaException.
  BOOST_CHECK_THROW(Process(L"1" + std::wstring(400, L'0') + L" + 1"), std::out_of_range);

  Operator op;
  BOOST_TEST(op.type == 0);
  BOOST_TEST(op.precedence == -1);
  op.setText(L"^");
  BOOST_TEST(op.type == 5);
  BOOST_TEST(op.precedence == 4);
  BOOST_TEST(!op.leftAssociative);

  FunctionKeyword function;
  function.setText(L"Pi");
  BOOST_TEST(function.kind == 7);
  BOOST_TEST(function.argumentCount == 0);
  function.setText(L"nothing");
  BOOST_TEST(function.kind == 0);
  BOOST_TEST(function.argumentCount == 1);

  struct UnitRow {
    const wchar_t* text;
    const wchar_t* unit;
  };
  const UnitRow units[] = {{L"mm2", L"mm^2"}, {L"m3", L"m^3"},       {L"dm", L"dm"},
                           {L"in2", L"in^2"}, {L"km", L"km"},        {L"ft", L"ft"},
                           {L"rad", L"rad"},  {L"\u00B0", L"\u00B0"}};
  for (const UnitRow& row : units) {
    UnitKeyword keyword;
    keyword.setText(row.text);
    BOOST_TEST(keyword.unit.toString() == std::wstring(row.unit));
    BOOST_TEST(keyword.unit.mult == 1.0);
  }

  StringLiteral literal;
  literal.setText(L"\"");
  BOOST_TEST(literal.value.empty());
  // The literal's own value given back as its text reads as the text given.
  literal.setText(L"\"\"a quoted literal longer than a short text\"\"");
  literal.setText(literal.value);
  BOOST_TEST(literal.text == L"\"a quoted literal longer than a short text\"");
  BOOST_TEST(literal.value == L"a quoted literal longer than a short text");
  Separator separator;
  BOOST_TEST(separator.depth == -1);
  separator.setText(L",");
  BOOST_TEST(separator.kind == 3);
}

// setText is the first and only operation of the token's table, in every
// token class; the destructor, virtual so that a token is destroyed whole,
// comes after it.
BOOST_AUTO_TEST_CASE(SetTextIsTheFirstSlot) {
  using tessaron_test::VirtualTableEntry;
  const struct {
    std::ptrdiff_t entry;
    const char* name;
  } rows[] = {
      {VirtualTableEntry(&Token::setText), "Token"},
      {VirtualTableEntry(&WhiteSpace::setText), "WhiteSpace"},
      {VirtualTableEntry(&Identifier::setText), "Identifier"},
      {VirtualTableEntry(&Separator::setText), "Separator"},
      {VirtualTableEntry(&Operator::setText), "Operator"},
      {VirtualTableEntry(&FunctionKeyword::setText), "FunctionKeyword"},
      {VirtualTableEntry(&NumericLiteral::setText), "NumericLiteral"},
      {VirtualTableEntry(&StringLiteral::setText), "StringLiteral"},
      {VirtualTableEntry(&UnitKeyword::setText), "UnitKeyword"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) { BOOST_TEST(row.entry == 0); }
  }
  static_assert(std::has_virtual_destructor<Token>::value, "destroyed through its own type");
}

BOOST_AUTO_TEST_CASE(Vocabularies) {
  const std::set<std::wstring> operators{L"<=", L">=", L"!=", L"+", L"-", L"/",
                                         L"*",  L"^",  L"=",  L"<", L">"};
  BOOST_TEST((Operator::getStrs() == operators));
  const auto units = UnitKeyword::getStrs();
  BOOST_TEST(units.size() == 21u);
  BOOST_TEST(units.count(L"\u00B0") == 1u);
  BOOST_TEST(units.count(L"mm3") == 0u);
  BOOST_TEST(units.count(L"km3") == 0u);
  const auto help = FunctionKeyword::getStrs();
  BOOST_TEST(help.size() == 19u);
  BOOST_TEST(*help.begin() == L"Abs(<Value>)");
  BOOST_TEST(help.count(L"If(<Condition>, <Value if true>, <Value if false>)") == 1u);
  BOOST_TEST(help.count(L"And(<Statement 1>, <Statement 2>)") == 1u);
  BOOST_TEST(help.count(L"RoundDown(<Value>)") == 1u);
}

// The scanners agree with the ECMAScript patterns they replace on random
// pieces over the characters that matter (and a few that only look alike).
BOOST_AUTO_TEST_CASE(ScannersMatchTheirPatterns) {
  using boost::regex_constants::ECMAScript;
  using boost::regex_constants::icase;
  const auto flags = boost::match_not_dot_newline;
  const boost::wregex unit(L"\\b[mcdk]?m[23]?|in[23]?|ft[23]?|\u00B0|rad\\b", ECMAScript);
  const boost::wregex function(
      L"\\b(SIN|COS|TAN|ASIN|ACOS|ATAN|PI|AND|OR|NOT|IF|SQRT|EXP|LOG|LN|ABS|ROUND|ROUNDUP|"
      L"ROUNDDOWN)\\b",
      ECMAScript | icase);
  const boost::wregex number(L"[+-]?[\\d]+(\\.[\\d]*)?", ECMAScript);
  const boost::wregex string(L"\".*[^\\\\]?\"", ECMAScript);
  const boost::wregex op(L"<=|>=|!=|[\\+\\-/\\*\\^=<>]", ECMAScript);
  const boost::wregex sep(L"[\\(\\),]", ECMAScript);
  const boost::wregex space(L"\\s+", ECMAScript);

  const std::wstring alphabet =
      L"mcdkinftra23\u00B0.+-0159\"\\ \t\n\r\f\v\u0085\u2028\u00A0<>=!*/^(),SIOPNDQRTUWXLGABE"
      L"sopqu\u0131\u017F\u212A\u0660";
  std::mt19937 random(14);
  for (int i = 0; i < 200000; ++i) {
    std::wstring text(random() % 8, L' ');
    for (wchar_t& c : text) c = alphabet[random() % alphabet.size()];
    if (i % 3 == 0 && text.size() >= 2) text.front() = text.back() = L'"';
    BOOST_TEST_CONTEXT(Narrow(text)) {
      BOOST_TEST(internal::IsUnitText(text) == boost::regex_match(text, unit, flags));
      BOOST_TEST(internal::IsFunctionText(text) == boost::regex_match(text, function, flags));
      BOOST_TEST(internal::IsNumberText(text) == boost::regex_match(text, number, flags));
      BOOST_TEST(internal::IsStringText(text) == boost::regex_match(text, string, flags));
      boost::wsmatch m;
      const bool prefixed = boost::regex_search(text, m, number, flags | boost::match_continuous);
      BOOST_TEST(internal::NumberPrefixLength(text) ==
                 (prefixed ? static_cast<size_t>(m[0].length()) : 0u));
      for (const auto& [pattern, find] : {std::make_pair(&op, &internal::FindOperator),
                                          std::make_pair(&sep, &internal::FindSeparator)}) {
        const bool found = boost::regex_search(text, m, *pattern, flags);
        const auto [at, length] = find(text, 0);
        BOOST_TEST(found == (at != std::wstring::npos));
        if (found && at != std::wstring::npos) {
          BOOST_TEST(at == static_cast<size_t>(m[0].first - text.begin()));
          BOOST_TEST(length == static_cast<size_t>(m[0].length()));
        }
      }
      const bool all_space = !text.empty() && boost::regex_match(text, space, flags);
      bool mine = !text.empty();
      for (wchar_t c : text) mine = mine && internal::IsFormulaSpace(c);
      BOOST_TEST(mine == all_space);
    }
  }
}

BOOST_AUTO_TEST_CASE(LongHostileTextsCutInLinearTime) {
  // Many quoted pieces before one far white space used to mean one scan to
  // that white space per piece.
  // Scanning the far white space once per piece would take minutes.
  std::wstring text;
  for (int i = 0; i < 50000; ++i) text += L"a\"b\"";
  text += std::wstring(1000000, L' ') + L"x";
  const double start = CpuSeconds();
  const Formula formula = Process(text, 1, true);
  BOOST_TEST(CpuSeconds() - start < 20.0);
  BOOST_TEST(formula.tokens.size() > 50000u);

  // Rebuilding a name at each of its words, or dropping each backslash of a
  // bracketed name by moving the rest, would take a minute or more here.
  std::wstring words;
  for (int i = 0; i < 400000; ++i) words += L"w ";
  words += L"w";
  std::wstring bracketed = L"[";
  for (int i = 0; i < 1000000; ++i) bracketed += L"\\]";
  bracketed += L"]";
  for (const std::wstring& name : {words, bracketed}) {
    const double began = CpuSeconds();
    const Formula one = Process(name, 1, true);
    BOOST_TEST(CpuSeconds() - began < 20.0);
    BOOST_TEST(one.isIdentifier());
  }
}

BOOST_AUTO_TEST_SUITE_END()
