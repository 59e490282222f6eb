// Internal to Wrenlib: the bump-map template marker and the collection of
// texture references that the texture checks share.
#ifndef WRENLIB_TOOLS_INTERNAL_TEXTURECHECKS_H_
#define WRENLIB_TOOLS_INTERNAL_TEXTURECHECKS_H_

#include <set>
#include <string>

#include "Wrenlib/Tools/TextureChecks.h"

namespace Wrenlib {
namespace Check {

// The value that marks a bump-map template's texture in a TextureFileMap.
extern const wchar_t* const kBumpTemplate;

// Adds the lower-case texture references of the file `path` to `names`;
// false when the file cannot be read. Running out of memory throws.
bool collectTextureReferences(const std::wstring& path, std::set<std::wstring>& names);

// Adds the lower-case, non-empty texture references of `text` (narrow, as a
// file holds it) to `names`; one holding a zero byte names no file and is
// skipped. A start marker without end marker after it ends the search for
// its pair.
void addTextureReferences(const std::string& text, std::set<std::wstring>& names);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_INTERNAL_TEXTURECHECKS_H_
