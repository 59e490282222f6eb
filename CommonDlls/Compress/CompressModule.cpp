// The compression module: a shared library that gives zlib's and minizip's
// entry points under their own names. It defines none of them itself: it
// depends on both libraries, and a look-up by name in this module's handle
// finds each entry point in the library that defines it. The table below
// makes the link keep both dependencies and checks, when the module is
// built, that every entry point it gives exists. unzOpen2_64 opens an
// archive through the zip check's own reading of a file it opened; the last
// six serve the zip check's reading of entries whose central header has a
// zip64 field.
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

namespace {

__attribute__((used)) const void* const kEntryPoints[] = {
    reinterpret_cast<const void*>(&compress),
    reinterpret_cast<const void*>(&uncompress),
    reinterpret_cast<const void*>(&compressBound),
    reinterpret_cast<const void*>(&zipOpen),
    reinterpret_cast<const void*>(&zipClose),
    reinterpret_cast<const void*>(&zipOpenNewFileInZip),
    reinterpret_cast<const void*>(&zipWriteInFileInZip),
    reinterpret_cast<const void*>(&zipCloseFileInZip),
    reinterpret_cast<const void*>(&unzOpen),
    reinterpret_cast<const void*>(&unzOpen2_64),
    reinterpret_cast<const void*>(&unzClose),
    reinterpret_cast<const void*>(&unzGoToFirstFile),
    reinterpret_cast<const void*>(&unzGoToNextFile),
    reinterpret_cast<const void*>(&unzLocateFile),
    reinterpret_cast<const void*>(&unzGetCurrentFileInfo),
    reinterpret_cast<const void*>(&unzOpenCurrentFile2),
    reinterpret_cast<const void*>(&unzCloseCurrentFile),
    reinterpret_cast<const void*>(&unzReadCurrentFile),
    reinterpret_cast<const void*>(&unzGetGlobalComment),
    reinterpret_cast<const void*>(&unzGetGlobalInfo),
    reinterpret_cast<const void*>(&unzGetCurrentFileZStreamPos64),
    reinterpret_cast<const void*>(&unzGetOffset64),
    reinterpret_cast<const void*>(&crc32),
    reinterpret_cast<const void*>(&inflateInit2_),
    reinterpret_cast<const void*>(&inflate),
    reinterpret_cast<const void*>(&inflateEnd),
};

}  // namespace
