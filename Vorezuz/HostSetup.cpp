#include "Vorezuz/HostSetup.h"

#include <cstddef>

#include "Types/Base/File.h"
#include "Types/Base/Guid.h"
#include "Types/Base/Initialize.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/Http.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace vorezuz {
namespace {

// The longest temporary file name, terminator included, as the system's
// path buffers hold it.
constexpr std::size_t kMaxPath = 260;

}  // namespace

void InitalizeDlls() {
  TypesDll::Functions record(TypesDll::ePrdRV, 40, 37, 999, "eng", &DownloadToString,
                             &DownloadToFile, TypesDll::ExtractZipFileFunction(),
                             TypesDll::CallInternalBrowserFunction(), std::string());
  TypesDll::initialize(record);
}

bool DownloadToString(const std::string& url, std::string& text, bool /*unused*/) {
  // Read before `text` is emptied: the caller may pass one string for both.
  const std::string address = url;
  text.clear();
  const std::string folder = TypesDll::File::getLocalTempDir();
  if (folder.empty()) return false;
  const std::string name = folder + TypesDll::VELGUID::generate().ToCompactString();
  if (name.size() >= kMaxPath) return false;
  // The download removes the file itself when it fails; a file that could
  // not be created new is not ours and stays. One it made is removed when
  // the call ends under its native name, taken before it is made, so that
  // removing it needs no memory.
  platform::OwnedFile file(platform::ToNativePath(name));
  if (!platform::HttpDownloadToNewFile(address, file.path()).ok) return false;
  file.Own();
  const bool loaded = TypesDll::File::load_file(name, text);
  if (!loaded) text.clear();
  return loaded;
}

bool DownloadToFile(const std::string& url, const std::string& path) {
  if (path.empty()) return false;
  std::string body;
  const platform::HttpResult result = platform::HttpGet(
      url,
      [&body](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
      },
      true);
  return result.ok && TypesDll::File::save_to_file(path, body, true);
}

}  // namespace vorezuz
