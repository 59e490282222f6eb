// Deployment of the built assemblies of the .NET projects in a source tree.
// A project is a folder holding "packages.config" and, beside it,
// ".NetAssemblyDeployFile.txt", whose text names the deployment folder. The
// files built into the project's "bin\Release" (or "bin\x64\Release") are
// compared by file version with their deployed copies and, when asked,
// copied into the deployment folder, keeping their sub-folders.
//
// Paths are Windows form; names in the source tree are found without regard
// to case. Nothing is logged and nothing is thrown.
//
// Thread safety: no shared state; any thread may call.
#ifndef WRENLIB_TOOLS_DEPENDENCYCOPY_H_
#define WRENLIB_TOOLS_DEPENDENCYCOPY_H_

#include <string>

#include "Wrenlib/WrenlibExport.h"

namespace Wrenlib {
namespace Check {

struct cdf_params {
  std::wstring sourceFolder;  // root of the source tree
  bool copyFiles = false;     // copy the built files; false compares only
};

// Walks the tree below params.sourceFolder and appends to `report` (UTF-8)
// one entry per event, each starting with a line feed; an error entry is
// "\n###error### " and its message:
//   "Dll folder not found <project>bin\x64\Release" (neither build folder);
//   "Version missmatch in file <built> <deployed version> -> <built version>"
//     for a dll or exe whose deployed copy has another file version;
//   "Copy file failed: from <built>to <deployed>";
// a copy gives "\n\t\tcopy <built> to <deployed>... ok". Files with the
// extension "pdb", and "system.*.dll" and "system.*.xml", are never copied.
// The deployment folder is created even when nothing is copied. A tree
// without project ends the report with the error entry
// "packages.config not found in folder: <source folder>" and gives false;
// otherwise true. Running out of memory ends the walk there, without an
// entry: the report keeps the entries made so far, and the result is
// whether a project was found before.
//
// The deployment folder is the deploy file's text without trailing line
// ends and blanks; a deployed file's path is that folder, a backslash when
// the text does not end with one, and the built file's path below the
// build folder.
WRENLIB_API bool copyDependentFiles(const cdf_params& params, std::string& report);

// The marker of error entries in the report: "###error###".
WRENLIB_API const std::string& getErrorSignature();

}  // namespace Check
}  // namespace Wrenlib

#endif  // WRENLIB_TOOLS_DEPENDENCYCOPY_H_
