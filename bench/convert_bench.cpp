// UTF-8 detection and decoding beside iconv's UTF-8 to UTF-16LE, on 1 KiB and
// 1 MiB of ASCII and of mixed text (Latin accents, Greek, CJK, emoji); and
// the code pages beside iconv (below).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Platform/CodePage.h"

namespace {

std::string MakeText(bool mixed, std::size_t size) {
  const std::string ascii = "The quick brown fox jumps over the lazy dog 0123456789. ";
  const std::string pieces =
      "caf\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 \xE6\xBC\xA2\xE5\xAD\x97 "
      "\xF0\x9F\x98\x80 na\xC3\xAFve ";
  std::string text;
  while (text.size() < size) text += ascii + (mixed ? pieces : ascii);
  // Cut at a character boundary.
  std::size_t cut = size;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

void Args(benchmark::internal::Benchmark* b) {
  for (int mixed : {0, 1}) {
    for (int size : {1 << 10, 1 << 20}) b->Args({mixed, size});
  }
}

void BM_IsUTF8(benchmark::State& state) {
  std::string text = MakeText(state.range(0) != 0, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::Convert::IsUTF8(text.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_IsUTF8)->Apply(Args);

void BM_UTF8ToUTF16(benchmark::State& state) {
  std::string text = MakeText(state.range(0) != 0, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(TypesDll::Convert::UTF8ToUTF16(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_UTF8ToUTF16)->Apply(Args);

// The reference: iconv, converter opened once, output buffer sized once per
// call as a caller would.
void BM_IconvUTF8ToUTF16LE(benchmark::State& state) {
  std::string text = MakeText(state.range(0) != 0, static_cast<std::size_t>(state.range(1)));
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    std::string out(text.size() * 2, '\0');
    char* in_ptr = text.data();
    std::size_t in_left = text.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.resize(out.size() - out_left);
    benchmark::DoNotOptimize(out);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_IconvUTF8ToUTF16LE)->Apply(Args);

// Code pages beside iconv with its converter opened once (as a caller that
// converts often would keep it): Windows-1252, Windows-1250, 932 (Shift-JIS)
// and UTF-8, narrow to UTF-16 and back, on 64 bytes and 1 MiB of narrow
// text. The library's side is the platform layer's conversion of the
// process's ANSI page (set once) or of UTF-8.
struct Page {
  int number;  // 65001: UTF-8
  const char* iconv_name;
  const char* label;
  std::wstring sentence;
};

const Page& PageAt(int64_t index) {
  static const Page kPages[] = {
      {1252, "CP1252", "1252",
       L"Gr\u00FC\u00DFe aus K\u00F6ln: caf\u00E9, na\u00EFve, \u00C6r\u00F8 \u2014 20 \u20AC pro "
       L"St\u00FCck. "},
      {1250, "CP1250", "1250",
       L"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl "
       L"\u010F\u00E1belsk\u00E9 \u00F3dy. Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 "
       L"ja\u017A\u0144. "},
      {932, "CP932", "932",
       L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\u3072\u3089\u304C\u306A\u3068"
       L"\u30AB\u30BF\u30AB\u30CA\u3002 ASCII 123. "},
      {65001, "UTF-8", "UTF-8",
       std::wstring(L"caf\u00E9 \u03B1\u03B2\u03B3 \u6F22\u5B57 ") + wchar_t(0xD83D) +
           wchar_t(0xDE00) + L" plain ASCII text, "},
  };
  return kPages[index];
}

// UTF-16LE bytes of wide text, as iconv reads them.
std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes;
  for (wchar_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

// Runs a cached converter over `in`; the output sized once per call.
std::string IconvRun(iconv_t cd, const std::string& in, std::size_t out_size) {
  std::string out(out_size, '\0');
  char* in_ptr = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  out.resize(out.size() - out_left);
  return out;
}

// The page's sentence repeated to at most `size` bytes of narrow text, in
// both forms; whole characters only.
struct Texts {
  std::string narrow;
  std::wstring wide;
};

Texts MakeTexts(const Page& page, std::size_t size) {
  // Each character of the sentence with its narrow form, converted once.
  iconv_t cd = iconv_open(page.iconv_name, "UTF-16LE");
  std::vector<std::pair<std::wstring, std::string>> characters;
  for (std::size_t i = 0; i < page.sentence.size(); ++i) {
    const bool pair = page.sentence[i] >= 0xD800 && page.sentence[i] <= 0xDBFF;
    const std::wstring character = page.sentence.substr(i, pair ? 2 : 1);
    characters.emplace_back(character, IconvRun(cd, Utf16Bytes(character), 16));
    if (pair) ++i;
  }
  iconv_close(cd);
  Texts texts;
  for (std::size_t i = 0;; i = (i + 1) % characters.size()) {
    if (texts.narrow.size() + characters[i].second.size() > size) break;
    texts.narrow += characters[i].second;
    texts.wide += characters[i].first;
  }
  return texts;
}

void PageArgs(benchmark::internal::Benchmark* b) {
  for (int page = 0; page < 4; ++page) {
    for (int size : {64, 1 << 20}) b->Args({page, size});
  }
}

void BM_PageToUTF16(benchmark::State& state) {
  const Page& page = PageAt(state.range(0));
  const Texts texts = MakeTexts(page, static_cast<std::size_t>(state.range(1)));
  const bool utf8 = page.number == 65001;
  if (!utf8) platform::SetAnsiCodePage(page.number);
  for (auto _ : state) {
    std::wstring wide = utf8 ? platform::Utf8ToUtf16(texts.narrow.data(), texts.narrow.size())
                             : platform::AnsiToUtf16(texts.narrow.data(), texts.narrow.size());
    benchmark::DoNotOptimize(wide);
  }
  platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts.narrow.size()));
  state.SetLabel(page.label);
}
BENCHMARK(BM_PageToUTF16)->Apply(PageArgs);

void BM_IconvPageToUTF16LE(benchmark::State& state) {
  const Page& page = PageAt(state.range(0));
  const Texts texts = MakeTexts(page, static_cast<std::size_t>(state.range(1)));
  iconv_t cd = iconv_open("UTF-16LE", page.iconv_name);
  for (auto _ : state) {
    std::string out = IconvRun(cd, texts.narrow, texts.narrow.size() * 2);
    benchmark::DoNotOptimize(out);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts.narrow.size()));
  state.SetLabel(page.label);
}
BENCHMARK(BM_IconvPageToUTF16LE)->Apply(PageArgs);

void BM_UTF16ToPage(benchmark::State& state) {
  const Page& page = PageAt(state.range(0));
  const Texts texts = MakeTexts(page, static_cast<std::size_t>(state.range(1)));
  const bool utf8 = page.number == 65001;
  if (!utf8) platform::SetAnsiCodePage(page.number);
  for (auto _ : state) {
    std::string narrow = utf8 ? platform::Utf16ToUtf8(texts.wide.data(), texts.wide.size())
                              : platform::Utf16ToAnsi(texts.wide.data(), texts.wide.size());
    benchmark::DoNotOptimize(narrow);
  }
  platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts.narrow.size()));
  state.SetLabel(page.label);
}
BENCHMARK(BM_UTF16ToPage)->Apply(PageArgs);

void BM_IconvUTF16LEToPage(benchmark::State& state) {
  const Page& page = PageAt(state.range(0));
  const Texts texts = MakeTexts(page, static_cast<std::size_t>(state.range(1)));
  const std::string in = Utf16Bytes(texts.wide);
  iconv_t cd = iconv_open(page.iconv_name, "UTF-16LE");
  for (auto _ : state) {
    std::string out = IconvRun(cd, in, texts.narrow.size());
    benchmark::DoNotOptimize(out);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts.narrow.size()));
  state.SetLabel(page.label);
}
BENCHMARK(BM_IconvUTF16LEToPage)->Apply(PageArgs);

}  // namespace
