// Texture references of a template text (the three marker pairs) beside
// Boost.Regex finding the same references: one search per marker pair with a
// lazy capture, each capture lower-cased, converted and put into the set just
// as the checks do, on a text of about 1 MiB in which one line in eight
// names a texture.
#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <set>
#include <string>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Wrenlib/Tools/TextureChecks.h"
#include "Wrenlib/Tools/internal/TextureChecks.h"

namespace {

const std::string& TemplateText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < (1u << 20); ++i) {
      switch (i % 8) {
        case 0:
          t += "  <bitmapfile>Textures\\Wall_" + std::to_string(i % 500) + ".JPG</bitmapfile>\n";
          break;
        case 3:
          t += "  <bumpMapTexture>Bump_" + std::to_string(i % 70) + "</bumpMapTexture>\n";
          break;
        case 5:
          t += "  m_strFile=\"Floor_" + std::to_string(i % 300) + ".png\" m_nMode=2\n";
          break;
        default:
          t += "  <surface name=\"plain\" colour=\"128 128 128\" shine=\"0.25\"/>\n";
      }
    }
    return t;
  }();
  return text;
}

void BM_AddTextureReferences(benchmark::State& state) {
  const std::string& text = TemplateText();
  for (auto _ : state) {
    std::set<std::wstring> names;
    Wrenlib::Check::addTextureReferences(text, names);
    benchmark::DoNotOptimize(names);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AddTextureReferences);

void BM_BoostRegexReferences(benchmark::State& state) {
  const std::string& text = TemplateText();
  const boost::regex patterns[] = {
      boost::regex("<bitmapfile>(.*?)</bitmapfile>"),
      boost::regex("<bumpMapTexture>(.*?)</bumpMapTexture>"),
      boost::regex("m_strFile=\"(.*?)\""),
  };
  for (auto _ : state) {
    std::set<std::wstring> names;
    for (const boost::regex& pattern : patterns) {
      for (boost::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        std::string name = TypesDll::File::to_lower((*it)[1].str());
        if (!name.empty()) names.insert(TypesDll::Convert::UTF8ToUTF16(name));
      }
    }
    benchmark::DoNotOptimize(names);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BoostRegexReferences);

}  // namespace
