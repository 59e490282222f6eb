// The compression module's loader, internal to Wrenlib: the lazily loaded
// module, its entry points, and the seams tests use to place it.
#ifndef WRENLIB_NET_INTERNAL_COMPRESSMODULE_H_
#define WRENLIB_NET_INTERNAL_COMPRESSMODULE_H_

#include <unzip.h>
#include <zlib.h>

#include <string>

namespace Wrenlib {
namespace Compress {

// The module's file name, and the folder beside the library that holds it.
constexpr char kModuleFileName[] = "libTessaronCompress.so";
constexpr char kModuleFolder[] = "tessaron";

// The entry points of the module; null where it lacks one or is not loaded.
struct ModuleEntries {
  decltype(&::compress) compress = nullptr;
  decltype(&::uncompress) uncompress = nullptr;
  decltype(&::compressBound) compressBound = nullptr;
  void* zipOpen = nullptr;
  void* zipClose = nullptr;
  void* zipOpenNewFileInZip = nullptr;
  void* zipWriteInFileInZip = nullptr;
  void* zipCloseFileInZip = nullptr;
  decltype(&::unzOpen) unzOpen = nullptr;
  // Opens the archive through functions of the caller's that read a file
  // the caller opened: the zip check's way in.
  decltype(&::unzOpen2_64) unzOpen2_64 = nullptr;
  decltype(&::unzClose) unzClose = nullptr;
  decltype(&::unzGoToFirstFile) unzGoToFirstFile = nullptr;
  decltype(&::unzGoToNextFile) unzGoToNextFile = nullptr;
  void* unzLocateFile = nullptr;
  decltype(&::unzGetCurrentFileInfo) unzGetCurrentFileInfo = nullptr;
  decltype(&::unzOpenCurrentFile2) unzOpenCurrentFile2 = nullptr;
  decltype(&::unzCloseCurrentFile) unzCloseCurrentFile = nullptr;
  decltype(&::unzReadCurrentFile) unzReadCurrentFile = nullptr;
  void* unzGetGlobalComment = nullptr;
  decltype(&::unzGetGlobalInfo) unzGetGlobalInfo = nullptr;
  // For entries whose central header has a zip64 field, which the zip check
  // reads itself from their local header (or from where minizip found their
  // data, in an archive whose offsets do not count from the file's start).
  decltype(&::unzGetCurrentFileZStreamPos64) unzGetCurrentFileZStreamPos64 = nullptr;
  decltype(&::unzGetOffset64) unzGetOffset64 = nullptr;
  decltype(&::crc32) crc32 = nullptr;
  decltype(&::inflateInit2_) inflateInit2_ = nullptr;
  decltype(&::inflate) inflate = nullptr;
  decltype(&::inflateEnd) inflateEnd = nullptr;
};

// Loads the module when none is loaded (under the module lock) and gives
// its entry points; all null while it cannot be loaded.
ModuleEntries LoadModule();

// The native folder of the file that holds this code (the shared library,
// or the program it is linked into); empty when it cannot be found.
std::string CodeFolder();

// The folder the module is loaded from unless a test placed it elsewhere:
// kModuleFolder inside CodeFolder(); empty when that cannot be found.
std::string DefaultModuleFolder();

// For tests: loads the module from `native_folder` from now on (empty:
// DefaultModuleFolder()) and unloads a loaded one, so the next operation loads
// anew. No operation may be running.
void SetModuleFolder(const std::string& native_folder);

// For tests: true while a module is loaded.
bool ModuleLoaded();

}  // namespace Compress
}  // namespace Wrenlib

#endif  // WRENLIB_NET_INTERNAL_COMPRESSMODULE_H_
