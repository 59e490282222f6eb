// Key and value names of the settings store: UTF-16 units, the byte forms
// the store keeps them in, and the case-folded form by which names are
// found and sub-keys are ordered. Internal to the registry facility.
#ifndef TYPES_PLATFORM_INTERNAL_REGISTRYNAMES_H_
#define TYPES_PLATFORM_INTERNAL_REGISTRYNAMES_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace registry {

using Units = std::u16string;

// Raised by the folds below when the Unicode case rules (the C library's
// C.UTF-8 locale) cannot be loaded for a unit beyond ASCII: such a name is
// never folded another way, which would find or store it under a name that
// no other process uses. The registry function that folds it fails with a
// status (WithKey). Running out of memory while loading the rules raises
// std::bad_alloc instead; the next fold loads them again.
class FoldUnavailable : public std::runtime_error {
 public:
  FoldUnavailable();
};

// `unit` upper-cased by the Unicode simple case mapping, as the Windows
// registry compares names; surrogates and characters whose upper case lies
// outside the BMP stay as they are.
char16_t FoldUnit(char16_t unit);

// Appends `unit` folded, as two bytes with the high byte first, so that
// comparing folded texts byte by byte orders them by their folded units.
void AppendFoldedBE(std::string& out, char16_t unit);

// A name as the store keeps its spelling (UTF-16LE) and as it finds and
// orders it (folded, UTF-16BE).
std::string BytesLE(const Units& text);
std::string FoldedBE(const Units& text);

// UTF-16LE bytes back to units; an odd last byte is dropped.
Units UnitsFromLE(const void* bytes, std::size_t size);

// Splits a key path at "\" into its names. One trailing "\" is accepted;
// an empty name elsewhere, or one longer than kMaxKeyNameLength, makes the
// path invalid (false). The empty path has no names.
bool SplitPath(const Units& path, std::vector<Units>* names);

// The folded path of `base` followed by the first `count` of `names`, each
// joined by a folded "\"; the store finds a key by this path.
std::string JoinPath(const std::string& base, const std::vector<Units>& names, std::size_t count);

}  // namespace registry
}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_REGISTRYNAMES_H_
