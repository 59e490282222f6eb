// Version stamping of a product's AssemblyInfo sources and resource scripts.
// Each file holds its version once per product edition, inside that
// edition's preprocessor block; these operations rewrite, for one edition,
// the version in that block to "<year>.<edition number>.1.<build>" (plain
// decimal numbers, a negative one with a leading "-"). They work on text in
// memory; the caller loads and saves the files.
//
// Editions, compared without case:
//   ""     block "#else"             edition number 1
//   "rv"   block "#elif RV_EDITION"  edition number 2
//   "nova" block "#if ON_NOVA"       edition number 3
// Any other edition fails with "unknown special edition".
//
// Failure: the text is left unchanged and `message` receives the text of
// the first problem found (the messages are fixed; callers and build
// scripts compare them). On success `message` is not touched. Nothing
// throws: where memory runs out the result is false, the text unchanged and
// `message` as it was or naming the problem found before.
//
// Thread safety: no shared state; any thread may call.
#ifndef WRENLIB_TOOLS_VERSIONSTAMP_H_
#define WRENLIB_TOOLS_VERSIONSTAMP_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Check {

// Rewrites the attributes AssemblyVersion and AssemblyFileVersion of the
// edition's block of an AssemblyInfo source (C# attribute syntax). The
// block runs from the first occurrence of the edition's marker up to the
// next "#" after the marker's first character. Each attribute becomes
// `Name("<version>")`, whatever stood between its name and the closing
// "]". True when both were rewritten.
WRENLIB_API bool modifyAssembyVersions(std::string& text, const std::string& editionName, int year,
                                       int build, std::string& message);

// Rewrites the TYPES_LOCAL_VERSION definition of the edition's block of a
// resource script (UTF-16 units, "\r\n" line ends). The block runs from the
// first occurrence of the marker up to the "\n" that ends the line of the
// first "#define" after the marker's first character; the definition's
// value up to its "\r" becomes a tab and the quoted version. True when the
// definition was rewritten.
WRENLIB_API bool modifyRcVersions(std::wstring& text, const std::wstring& editionName, int year,
                                  int build, std::string& message);

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_VERSIONSTAMP_H_
