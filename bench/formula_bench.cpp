// The formula language beside muparser on the same expressions: parse and
// evaluate a text each time, and evaluate one parsed formula many times.
// Every expression reads a parameter, so muparser cannot fold it to a
// constant. The tree walk carries units and builds a value object per
// operation; the compiled program, like muparser's bytecode, reads the
// parameter from a bound double and computes on plain doubles, its units
// settled when it was compiled.
//
// Tokenizing a long name of 10k, 40k and 80k words joined by blanks (the
// words of a name fold into one identifier) beside Boost.Regex cutting the
// same text at its white space with the same pattern, keeping each piece's
// position, and joining the pieces into one name once. The complexity fit
// reports the growth with the number of words.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <boost/regex.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Types/Elements/Formula.h"
#include "Types/Elements/internal/FormulaInternal.h"
#include "Types/Elements/internal/FormulaProgram.h"

namespace {

using namespace TypesDll::Property;

struct Case {
  const wchar_t* ours;
  const char* theirs;
  const char* label;
};

const Case kCases[] = {
    {L"1 + Height * 3 - 4 / Height", "1 + Height * 3 - 4 / Height", "arithmetic"},
    {L"SIN(Height) + COS(0.25) * SQRT(Height) - Height^3",
     "sin(Height) + cos(0.25) * sqrt(Height) - Height^3", "functions"},
    {L"IF(Height > 2, Height * 3, 4) + ABS(-Height)",
     "(Height > 2 ? Height * 3 : 4) + abs(-Height)", "condition"},
};

double height_value = 3.0;

ConstantPtr LookUp(const std::wstring&) {
  auto number = std::make_shared<NumberConstantExpression>();
  number->value = height_value;
  number->unit.setUndefined();
  return number;
}

void Label(benchmark::State& state, const Case& c) {
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(c.label);
}

void BM_Formula_ParseEvaluate(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  for (auto _ : state) {
    Formula formula;
    formula.mode = 1;
    formula.text = c.ours;
    formula.processFormula(false);
    benchmark::DoNotOptimize(internal::EvaluateFormula(formula, LookUp));
  }
  Label(state, c);
}
BENCHMARK(BM_Formula_ParseEvaluate)->DenseRange(0, 2);

void BM_MuParser_ParseEvaluate(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  mu::Parser parser;
  parser.DefineVar("Height", &height_value);
  for (auto _ : state) {
    parser.SetExpr(c.theirs);
    benchmark::DoNotOptimize(parser.Eval());
  }
  Label(state, c);
}
BENCHMARK(BM_MuParser_ParseEvaluate)->DenseRange(0, 2);

void BM_Formula_Evaluate(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  Formula formula;
  formula.mode = 1;
  formula.text = c.ours;
  formula.processFormula(false);
  for (auto _ : state) benchmark::DoNotOptimize(internal::EvaluateFormula(formula, LookUp));
  Label(state, c);
}
BENCHMARK(BM_Formula_Evaluate)->DenseRange(0, 2);

void BM_Formula_EvaluateProgram(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  Formula formula;
  formula.mode = 1;
  formula.text = c.ours;
  formula.processFormula(false);
  const internal::FormulaProgram program(formula, LookUp);
  if (!program.compiled() || program.parameters().size() != 1) {
    state.SkipWithError("not compiled");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(program.evaluate(&height_value));
  Label(state, c);
}
BENCHMARK(BM_Formula_EvaluateProgram)->DenseRange(0, 2);

void BM_MuParser_Evaluate(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  mu::Parser parser;
  parser.DefineVar("Height", &height_value);
  parser.SetExpr(c.theirs);
  for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
  Label(state, c);
}
BENCHMARK(BM_MuParser_Evaluate)->DenseRange(0, 2);

// A name of `words` words joined by single blanks; every third word is a
// number, which a name takes in as well ("Wall height 2").
std::wstring LongName(int64_t words) {
  std::wstring name;
  for (int64_t i = 0; i < words; ++i) {
    if (i > 0) name += L' ';
    name += i % 3 == 2 ? L"2" : i % 3 == 0 ? L"Wall" : L"height";
  }
  return name;
}

void BM_Formula_TokenizeLongName(benchmark::State& state) {
  const std::wstring name = LongName(state.range(0));
  for (auto _ : state) {
    Formula formula;
    formula.mode = 1;
    formula.text = name;
    formula.processFormula(true);
    if (formula.tokens.size() != 1) state.SkipWithError("not one name");
    benchmark::DoNotOptimize(formula.tokens.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Formula_TokenizeLongName)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(80000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_BoostRegex_SplitJoinLongName(benchmark::State& state) {
  const std::wstring name = LongName(state.range(0));
  const boost::wregex space(L"\\s+", boost::regex_constants::ECMAScript);
  for (auto _ : state) {
    std::vector<std::pair<size_t, size_t>> pieces;
    size_t from = 0;
    for (boost::wsregex_iterator it(name.begin(), name.end(), space), end; it != end; ++it) {
      const size_t at = static_cast<size_t>(it->position());
      pieces.emplace_back(from, at - from);
      pieces.emplace_back(at, static_cast<size_t>(it->length()));
      from = at + static_cast<size_t>(it->length());
    }
    if (from < name.size()) pieces.emplace_back(from, name.size() - from);
    std::wstring joined;
    joined.reserve(name.size());
    for (const auto& [start, length] : pieces) joined.append(name, start, length);
    benchmark::DoNotOptimize(joined.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BoostRegex_SplitJoinLongName)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(80000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
