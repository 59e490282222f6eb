/*
 * Turns key and value names, held as UTF-16 units, into the byte strings the store keeps: raw
 * little-endian bytes, and upper-case folded big-endian bytes whose byte order follows unit order.
 * Folding maps ASCII directly and other units through towupper in the C.UTF-8 locale, which is
 * loaded once. Surrogates, and units whose upper case lies above 0xFFFF, stay unchanged. SplitPath
 * breaks a backslash path into checked names, and JoinPath appends the first `count` of them,
 * folded, to a folded base.
 */
#include "Types/Platform/internal/RegistryNames.h"

#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <new>

#include "Types/Base/internal/FillOnFirstUse.h"
#include "Types/Platform/RegistryStore.h"

namespace platform {
namespace registry {

namespace {

// The C library's Unicode case rules, loaded once per process and kept.
// Rules that could not be loaded are loaded again by the next fold.
locale_t CaseRules() {
  static TypesDll::internal::SetUpOnFirstUse<locale_t> rules;
  return rules.Get([] {
    // Cleared so that ENOMEM afterwards comes from newlocale: running out of memory raises
    // bad_alloc, and any other failure raises FoldUnavailable.
    errno = 0;
    const locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (made == static_cast<locale_t>(0)) {
      if (errno == ENOMEM) throw std::bad_alloc();
      throw FoldUnavailable();
    }
    return made;
  });
}

}  // namespace

FoldUnavailable::FoldUnavailable()
    : std::runtime_error("the case rules of key and value names cannot be loaded") {}

char16_t FoldUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? unit - 0x20 : unit;
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  wint_t upper = towupper_l(static_cast<wint_t>(unit), CaseRules());
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

void AppendFoldedBE(std::string& out, char16_t unit) {
  unit = FoldUnit(unit);
  out.push_back(static_cast<char>(unit >> 8));
  out.push_back(static_cast<char>(unit & 0xFF));
}

std::string BytesLE(const Units& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

std::string FoldedBE(const Units& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) AppendFoldedBE(out, unit);
  return out;
}

Units UnitsFromLE(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  // An odd last byte is dropped: 5 bytes give 2 units.
  Units out(size / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  return out;
}

bool SplitPath(const Units& path, std::vector<Units>* names) {
  names->clear();
  if (path.empty()) return true;
  std::size_t start = 0;
  // The `<=` checks the empty name after a trailing separator: "A\B\" gives {A, B} and true, while
  // "\A" or "A\\B" gives false.
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == Units::npos) end = path.size();
    if (end == start) {
      // Only the very end may be empty, and only after a separator.
      return end == path.size() && start > 0;
    }
    if (end - start > kMaxKeyNameLength) return false;
    names->push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

std::string JoinPath(const std::string& base, const std::vector<Units>& names, std::size_t count) {
  std::string path = base;
  for (std::size_t i = 0; i < count; ++i) {
    if (!path.empty()) AppendFoldedBE(path, u'\\');
    path += FoldedBE(names[i]);
  }
  return path;
}

}  // namespace registry
}  // namespace platform
