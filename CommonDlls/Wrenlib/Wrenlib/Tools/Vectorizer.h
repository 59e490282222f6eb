// Turns an image file into polygons by running an external vectoriser
// program and waiting for it. The system relies only on the program's
// command line:
//   "<program>" --input "<input>" --output "<output>" --colormode bw --mode polygon
//
// Paths come in Windows form. The program is started through its mapped
// path; the input and output paths are mapped to native paths (the program
// runs natively) and each is quoted by the Windows rules, so whatever it
// holds it arrives as one argument and cannot add others.
//
// Threads: no state and no lock; a call blocks its thread until the program
// ends.
#ifndef WRENLIB_TOOLS_VECTORIZER_H_
#define WRENLIB_TOOLS_VECTORIZER_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace AI {

class WRENLIB_API Vectorizer {
 public:
  // Runs the program on `inputPath`, writing `outputPath`, and waits for it.
  // True when the program started (and has ended); its exit code and the
  // output file are not looked at. False when it cannot be started: a
  // missing program, a program path holding a double quote (no file name
  // can), a path that does not map to a native one, a command line
  // CreateProc refuses, or one that cannot be made for want of memory.
  // Never throws.
  static bool Vectorize(const std::wstring& programPath, const std::wstring& inputPath,
                        const std::wstring& outputPath);
};

}  // namespace AI
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_VECTORIZER_H_
