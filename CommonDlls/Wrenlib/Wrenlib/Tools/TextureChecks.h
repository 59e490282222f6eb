// Texture checks of an installation set: the texture names that material
// files and templates refer to, looked for in each one's companion ".tex"
// folder; missing ones are reported and, for templates, copied into place
// from elsewhere in the installation.
//
// Texture references are the texts between the marker pairs
// "<bitmapfile>" ... "</bitmapfile>", "<bumpMapTexture>" ...
// "</bumpMapTexture>" and m_strFile=" ... ". Every name these functions
// compare or report is lower-cased (File::to_lower); files and folders are
// opened by their real names, so a companion "X.tex" whose spelling differs
// only in case is found too. Textures of bump-map templates (a separate
// folder) are never reported as missing.
//
// Paths are Windows form. Results come only through the bool and the sets;
// nothing is logged and nothing throws: a failure on the way (memory runs
// out, the texture-folder function throws) gives false, the sets then as far
// as the operation got.
//
// Thread safety: no shared state; calls on different sets may run at once.
#ifndef WRENLIB_TOOLS_TEXTURECHECKS_H_
#define WRENLIB_TOOLS_TEXTURECHECKS_H_

#include <functional>
#include <map>
#include <set>
#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Check {

// Texture file map: lower-case file name with extension -> lower-case full
// path for texture files; lower-case file name without extension ->
// "BumpTemplate" for the textures of bump-map templates.
using TextureFileMap = std::map<std::wstring, std::wstring>;

// Clears `missing`; false when `path` does not exist. Collects the texture
// references of `path` (a file), or of every file below it (a folder) whose
// lower-case extension is in `extensions`; removes the lower-case name of
// every file below the folder that `textureFolder` gives (an empty function
// gives no folder); puts the rest into `missing`. True then. `path` and
// `extensions` may be held by `missing`.
WRENLIB_API bool searchingForMissingTextures(const std::wstring& path,
                                             const std::set<std::wstring>& extensions,
                                             const std::function<std::wstring()>& textureFolder,
                                             std::set<std::wstring>& missing);

// Clears `textureFiles`; false when `folder` does not exist. Maps every
// texture file below `folder` (a later file of the same name replaces an
// earlier one), then every texture file below `bumpFolder` as a bump-map
// template. True then. The folders may be texts of `textureFiles`.
WRENLIB_API bool collectAllTextureFiles(const std::wstring& folder, const std::wstring& bumpFolder,
                                        TextureFileMap& textureFiles);

// Clears `stillMissing`; false when `textureFolder` does not exist. For each
// name of `names`: copies the file its map entry names into `textureFolder`
// under that name, replacing a file there. A name without entry, a name that
// is no plain file name (holding a separator, or "." or "..") and a failed
// copy go into `stillMissing`. True then. `names` may be `stillMissing`.
WRENLIB_API bool copyMissingTemplateTextures(const std::wstring& textureFolder,
                                             const std::set<std::wstring>& names,
                                             const TextureFileMap& textureFiles,
                                             std::set<std::wstring>& stillMissing);

// Checks every template of the installation folder `folder` (each direct
// sub-folder whose extension is not "tex"; its files "*.set" and "*.def" at
// any depth; its textures in the sibling folder "<template>.tex") against
// one texture map of the whole installation, copies missing textures into
// place and adds the names that stay missing to `missing` (not cleared
// first). A template without ".tex" folder reports nothing. False when
// `folder` does not exist or holds no template.
WRENLIB_API bool checkAndCorrectTemplateTextures(std::wstring folder,
                                                 const std::wstring& bumpFolder,
                                                 std::set<std::wstring>& missing);

// Checks every material file "*.mtr" directly in `folder` against its
// companion folder (the file's name with ".tex" in place of its extension)
// and adds the missing names to `missing` (not cleared first); every
// reference of a material without companion folder is missing. Nothing is
// copied. False when `folder` does not exist or holds no material file.
WRENLIB_API bool checkMaterialTextures(std::wstring folder, const std::wstring& bumpFolder,
                                       std::set<std::wstring>& missing);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_TEXTURECHECKS_H_
