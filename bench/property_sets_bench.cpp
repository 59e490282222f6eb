// Storage escaping, unescaping and merging of property sets of realistic size
// (a few hundred properties), each beside the obvious hand-written
// alternative: std::wstring find/replace loops for the escaping, a plain
// loop that decodes unit by unit into a reserved string for the unescaping
// (the same reading rule, stopping at a tag and advancing the position), a
// hash index by name and a plain scan per name for the merge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Types/Elements/PropertyInfo.h"
#include "Types/Elements/PropertySet.h"

namespace {

using TypesDll::Property::Info;
using TypesDll::Property::Set;
using TypesDll::Property::Value;

// The texts of one set as the text form writes them: name, description,
// value and unit of every property. Most are plain; some hold the characters
// that need entities.
std::vector<std::wstring> PropertyTexts(int properties) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < properties; ++i) {
    const std::wstring n = std::to_wstring(i);
    texts.push_back(L"Property_" + n);
    texts.push_back(i % 7 == 0 ? L"Width of \"frame\" <" + n + L"> & {sash}"
                               : L"Description of property " + n);
    texts.push_back(Value(i * 0.25, L"IfcLengthMeasure").GetDataToStore());
    texts.push_back(i % 3 == 0 ? L"mm" : L"m\u00B2");
  }
  return texts;
}

int64_t Units(const std::vector<std::wstring>& texts) {
  int64_t units = 0;
  for (const auto& text : texts) units += static_cast<int64_t>(text.size());
  return units;
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  for (size_t pos = text.find(from); pos != std::wstring::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

std::wstring NaiveEscape(std::wstring text) {
  ReplaceAll(text, L"&", L"&amp;");  // first, so later entities stay intact
  ReplaceAll(text, L"\"", L"&quot;");
  ReplaceAll(text, L"<", L"&lt;");
  ReplaceAll(text, L">", L"&gt;");
  ReplaceAll(text, L"{", L"&beg;");
  ReplaceAll(text, L"}", L"&end;");
  return text;
}

std::wstring NaiveUnescape(std::wstring text) {
  ReplaceAll(text, L"&quot;", L"\"");
  ReplaceAll(text, L"&lt;", L"<");
  ReplaceAll(text, L"&gt;", L">");
  ReplaceAll(text, L"&beg;", L"{");
  ReplaceAll(text, L"&end;", L"}");
  ReplaceAll(text, L"&amp;", L"&");  // last, so "&amp;lt;" stays "&lt;"
  return text;
}

void SetThroughput(benchmark::State& state, const std::vector<std::wstring>& texts) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
  state.SetBytesProcessed(state.iterations() * Units(texts) * 2);  // UTF-16 bytes
}

void BM_Escape_ConvertToStore(benchmark::State& state) {
  const auto texts = PropertyTexts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(Info::ConvertToStore(text));
  }
  SetThroughput(state, texts);
}

void BM_Escape_FindReplaceLoop(benchmark::State& state) {
  const auto texts = PropertyTexts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(NaiveEscape(text));
  }
  SetThroughput(state, texts);
}

std::vector<std::wstring> Escaped(int properties) {
  std::vector<std::wstring> escaped;
  for (const auto& text : PropertyTexts(properties)) escaped.push_back(Info::ConvertToStore(text));
  return escaped;
}

void BM_Unescape_ConvertFromStore(benchmark::State& state) {
  const auto texts = Escaped(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& text : texts) {
      size_t position = 0;
      benchmark::DoNotOptimize(Info::ConvertFromStore(text, position));
    }
  }
  SetThroughput(state, texts);
}

// Reading one stored text as ConvertFromStore does, one unit at a time:
// each unit is appended, or for an entity the character its first letter
// stands for, through the next ';'; it stops at a '{' and advances the
// position.
std::wstring PlainUnescape(const std::wstring& text, size_t& position) {
  std::wstring out;
  if (position >= text.size()) return out;
  out.reserve(text.size() - position);
  size_t i = position;
  while (i < text.size() && text[i] != L'{') {
    if (text[i] != L'&') {
      out.push_back(text[i++]);
      continue;
    }
    if (i + 1 < text.size()) {
      switch (text[i + 1]) {
        case L'a':
          out.push_back(L'&');
          break;
        case L'b':
          out.push_back(L'{');
          break;
        case L'e':
          out.push_back(L'}');
          break;
        case L'g':
          out.push_back(L'>');
          break;
        case L'l':
          out.push_back(L'<');
          break;
        case L'q':
          out.push_back(L'"');
          break;
        default:
          break;
      }
    }
    const size_t semicolon = text.find(L';', i + 1);
    i = semicolon == std::wstring::npos ? text.size() : semicolon + 1;
  }
  position = i;
  return out;
}

void BM_Unescape_PlainLoop(benchmark::State& state) {
  const auto texts = Escaped(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& text : texts) {
      size_t position = 0;
      benchmark::DoNotOptimize(PlainUnescape(text, position));
    }
  }
  SetThroughput(state, texts);
}

void BM_Unescape_FindReplaceLoop(benchmark::State& state) {
  const auto texts = Escaped(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(NaiveUnescape(text));
  }
  SetThroughput(state, texts);
}

// Two sets of `properties` each; half of the source's names are new.
void MergeFixture(int properties, Set& target, Set& source) {
  for (int i = 0; i < properties; ++i) {
    Info info;
    info.name = L"Property_" + std::to_wstring(i);
    info.value = Value(i * 0.5, L"IfcReal");
    info.description = L"Description of property " + std::to_wstring(i);
    target.properties.push_back(info);
    info.name = L"Property_" + std::to_wstring(i + properties / 2);
    info.value = Value(i * 2.0, L"IfcReal");
    source.properties.push_back(info);
  }
}

void BM_Merge_SetMergeFrom(benchmark::State& state) {
  Set target, source;
  MergeFixture(static_cast<int>(state.range(0)), target, source);
  for (auto _ : state) {
    Set merged = target;
    merged.MergeFrom(source, true);
    benchmark::DoNotOptimize(merged.properties.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same merge through a hash index of the first property of each name.
void BM_Merge_HashIndex(benchmark::State& state) {
  Set target, source;
  MergeFixture(static_cast<int>(state.range(0)), target, source);
  for (auto _ : state) {
    Set merged = target;
    std::unordered_map<std::wstring, size_t> first;
    first.reserve(merged.properties.size() + source.properties.size());
    for (size_t i = 0; i < merged.properties.size(); ++i) {
      first.emplace(merged.properties[i].name, i);
    }
    for (const Info& info : source.properties) {
      const auto found = first.find(info.name);
      if (found == first.end()) {
        first.emplace(info.name, merged.properties.size());
        merged.properties.push_back(info);
      } else {
        merged.properties[found->second] = info;
      }
    }
    benchmark::DoNotOptimize(merged.properties.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same merge with a plain scan for each name.
void BM_Merge_LinearScan(benchmark::State& state) {
  Set target, source;
  MergeFixture(static_cast<int>(state.range(0)), target, source);
  for (auto _ : state) {
    Set merged = target;
    for (const Info& info : source.properties) {
      const auto found =
          std::find_if(merged.properties.begin(), merged.properties.end(),
                       [&info](const Info& candidate) { return candidate.name == info.name; });
      if (found == merged.properties.end()) {
        merged.properties.push_back(info);
      } else {
        *found = info;
      }
    }
    benchmark::DoNotOptimize(merged.properties.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Copying the target alone: the share of the merge loops above that is not
// the merge itself.
void BM_Merge_CopyOnly(benchmark::State& state) {
  Set target, source;
  MergeFixture(static_cast<int>(state.range(0)), target, source);
  for (auto _ : state) {
    Set merged = target;
    benchmark::DoNotOptimize(merged.properties.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Escape_ConvertToStore)->Arg(300);
BENCHMARK(BM_Escape_FindReplaceLoop)->Arg(300);
BENCHMARK(BM_Unescape_ConvertFromStore)->Arg(300);
BENCHMARK(BM_Unescape_PlainLoop)->Arg(300);
BENCHMARK(BM_Unescape_FindReplaceLoop)->Arg(300);
BENCHMARK(BM_Merge_SetMergeFrom)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_Merge_HashIndex)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_Merge_LinearScan)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_Merge_CopyOnly)->Arg(100)->Arg(300)->Arg(1000);
