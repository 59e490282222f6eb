// Texture references of a material or template text: no crash on any
// bytes; every name is non-empty, at most one name comes from each start
// marker, and a plain-ASCII name is a piece of the lower-cased text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "Types/Base/File.h"
#include "Wrenlib/Tools/TextureChecks.h"
#include "Wrenlib/Tools/internal/TextureChecks.h"

namespace {

std::size_t Count(const std::string& text, const std::string& marker) {
  std::size_t count = 0;
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + marker.size())) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::set<std::wstring> names;
  Wrenlib::Check::addTextureReferences(text, names);

  const std::size_t starts =
      Count(text, "<bitmapfile>") + Count(text, "<bumpMapTexture>") + Count(text, "m_strFile=\"");
  Check(names.size() <= starts, "one name at most per start marker");
  const std::string lower = TypesDll::File::to_lower(text);
  for (const std::wstring& name : names) {
    Check(!name.empty(), "no empty name");
    std::string ascii;
    for (wchar_t unit : name) {
      if (unit >= 0x80) {
        ascii.clear();
        break;
      }
      ascii += static_cast<char>(unit);
    }
    Check(ascii.empty() || lower.find(ascii) != std::string::npos, "a name is a piece of the text");
  }
  return 0;
}
