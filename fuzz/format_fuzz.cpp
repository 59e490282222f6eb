// Arbitrary templates and arguments for the placeholder formatter. The input
// is split at zero bytes: the first piece is the template, each further piece
// (up to twelve) one argument whose first byte picks its kind. Narrow and
// wide templates are both filled.
// Invariants: nothing crashes; a template without "{" comes back unchanged;
// the result is never longer than the template plus every argument's text;
// the one-pass worker gives what replacing one argument at a time gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Types/Base/Format.h"
#include "Types/Base/internal/Format.h"

namespace TS = TypesDll::String;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

TS::any MakeArgument(const std::string& piece) {
  if (piece.empty()) return TS::any(0);
  const std::string rest = piece.substr(1);
  unsigned char bits[8] = {};
  std::memcpy(bits, rest.data(), rest.size() < 8 ? rest.size() : 8);
  switch (static_cast<unsigned char>(piece[0]) % 8) {
    case 0: {
      int32_t v;
      std::memcpy(&v, bits, sizeof v);
      return TS::any(static_cast<int>(v));
    }
    case 1: {
      float v;
      std::memcpy(&v, bits, sizeof v);
      return TS::any(v);
    }
    case 2: {
      std::wstring wide;
      for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(rest[i]) |
                                     (static_cast<unsigned char>(rest[i + 1]) << 8));
      }
      return TS::any(wide);
    }
    case 3: {
      double v;
      std::memcpy(&v, bits, sizeof v);
      return TS::any(v);
    }
    case 4:
      return TS::any(rest);
    case 5: {
      int64_t v;
      std::memcpy(&v, bits, sizeof v);
      return TS::any(v);
    }
    case 6: {
      uint64_t v;
      std::memcpy(&v, bits, sizeof v);
      return TS::any(v);
    }
    default: {
      TS::any unknown(rest);
      unknown.kind = static_cast<unsigned char>(piece[0]);
      return unknown;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (pieces.size() == 13) break;
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  const std::string& pattern = pieces[0];
  std::vector<TS::any> args;
  for (std::size_t i = 1; i < pieces.size(); ++i) args.push_back(MakeArgument(pieces[i]));
  std::vector<const TS::any*> list;
  std::size_t narrow_budget = pattern.size();
  std::size_t wide_budget = pattern.size();
  for (const TS::any& arg : args) {
    list.push_back(&arg);
    narrow_budget += arg.toString().size();
    wide_budget += arg.toWString().size();
  }
  const int count = static_cast<int>(list.size());

  std::string narrow = pattern;
  TS::formatArguments(narrow, count, list.data());
  Require(narrow.size() <= narrow_budget);
  if (pattern.find('{') == std::string::npos) Require(narrow == pattern);
  std::string stepwise = pattern;
  TS::formatArgumentsStepwise(stepwise, count, list.data());
  Require(narrow == stepwise);

  std::wstring wide_pattern(pattern.begin(), pattern.end());
  std::wstring wide = wide_pattern;
  TS::formatArguments(wide, count, list.data());
  Require(wide.size() <= wide_budget);
  if (pattern.find('{') == std::string::npos) Require(wide == wide_pattern);
  std::wstring wide_stepwise = wide_pattern;
  TS::formatArgumentsStepwise(wide_stepwise, count, list.data());
  Require(wide == wide_stepwise);

  // The public overloads agree with the worker.
  if (count >= 1) {
    std::string one = pattern;
    TS::formatArguments(one, 1, list.data());
    Require(TS::format(pattern, args[0]) == one);
  }
  return 0;
}
