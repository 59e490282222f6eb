// The UTF-8 correction file: "utf8." + language in the common support
// folder, read into the process's correction state.
//
// Lock order: the folder is asked for before the correction lock is taken.
// Filling the folder table converts text, and a conversion may take the
// correction lock for a moment; asking for the folder under that lock
// could deadlock with a folder fill on another thread.
#include <string_view>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/ForEachToken.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/Utf8Correction.h"
#include "Types/Platform/CodePage.h"

namespace TypesDll {
namespace Convert {
namespace {

// The language becomes part of a file name: only ASCII letters, digits, "-"
// and "_" are taken, so it can never reach another folder.
bool IsPlainToken(const std::string& language) {
  if (language.empty()) return false;
  for (char c : language) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// The text between the first and the last double quote of `line` when it
// holds `key` and two quotes.
bool Quoted(std::string_view line, const std::string& key, std::string& inner) {
  if (line.find(key) == std::string_view::npos) return false;
  std::size_t first = line.find('"');
  std::size_t last = line.rfind('"');
  if (first == std::string_view::npos || last == first) return false;
  inner.assign(line.substr(first + 1, last - first - 1));
  return true;
}

// The conversions here are those of UTF8ToUTF16 and UTF16ToASCII, but
// throw when memory runs out rather than give an empty text.
void AddCharacters(Utf8CorrectionState& state, const std::string& list) {
  // The correction is off during the rebuild, so this decoding never asks
  // for the correction lock held by the caller.
  for (wchar_t unit : internal::DecodeNarrow(list.c_str())) {
    state.excluded_chars.insert(unit);
    state.excluded_chars_ansi.insert(platform::Utf16ToAnsi(&unit, 1));
  }
}

void AddSample(Utf8CorrectionState& state, const std::string& list) {
  std::string sample;
  String::ForEachToken(
      ',',
      [&sample](const char* piece) {
        bool ok = false;
        int value = HexStringToInt(piece, &ok);
        sample.push_back(static_cast<char>(ok ? value & 0xFF : 0));
      },
      list);
  state.excluded_samples.insert(sample);
}

void ReadLine(Utf8CorrectionState& state, const char* line) {
  std::string text = line;
  if (text.find('#') != std::string::npos) return;
  std::string inner;
  if (Quoted(text, state.key_exclude_chars, inner)) {
    AddCharacters(state, inner);
    text = inner;
  }
  if (Quoted(text, state.key_exclude_sample, inner)) AddSample(state, inner);
}

void ClearSets(Utf8CorrectionState& state) {
  state.excluded_chars.clear();
  state.excluded_chars_ansi.clear();
  state.excluded_samples.clear();
}

// Fills the sets from the file "utf8." + `language` in `folder`; false when
// the file cannot be read.
bool ReadCorrectionFile(Utf8CorrectionState& state, std::wstring folder,
                        const std::string& language) {
  path_rules::AddSlash(folder);
  folder += L"utf8." + internal::DecodeAnsi(language.c_str());
  std::string text;
  if (!File::load_file(folder, text)) return false;
  String::ForEachToken(
      '\n', [&state](const char* line) { ReadLine(state, line); }, text);
  return true;
}

}  // namespace

void InitializeUtf8Correction(const std::string& language) {
  const std::wstring folder =
      IsPlainToken(language) ? File::folderW(COMMONSUPPORTDIR, std::wstring()) : std::wstring();

  Utf8CorrectionState& state = Utf8Correction();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.active.store(false, std::memory_order_release);
  ClearSets(state);
  if (folder.empty()) return;
  // A rebuild that breaks off (a file too large for the memory left among
  // others) is one whose file cannot be read: the correction stays off with
  // empty sets.
  if (!::TypesDll::internal::OrOnException(
          false, [&] { return ReadCorrectionFile(state, folder, language); })) {
    ClearSets(state);
    return;
  }
  const bool active = !state.excluded_chars_ansi.empty() &&
                      state.excluded_chars_ansi.size() == state.excluded_chars.size();
  state.active.store(active, std::memory_order_release);
}

}  // namespace Convert
}  // namespace TypesDll
