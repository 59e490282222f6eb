// Internal to the libraries: the folders of the folder table for a caller
// that keeps what it finds below them (NoAnswer.h), and the reset of the
// table for tests.
#ifndef TYPES_BASE_INTERNAL_FOLDERTABLE_H_
#define TYPES_BASE_INTERNAL_FOLDERTABLE_H_

#include <string>

#include "Types/Base/File.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/TypesExport.h"

namespace TypesDll {
namespace internal {

// The folder of `id` joined with `tail` as File::folderA and folderW give
// it, filling the table first; "" while "COMMONAPPDATADIR" is not
// registered (the folders are not known: an answer). Where the registry
// gives no answer, or the account's entry that gives the user's home
// folder (HOME not set), the table stays unfilled and NoAnswer is raised;
// running out of memory raises std::bad_alloc.
TYPES_API std::string KnownFolder(Folders id, const std::string& tail);
TYPES_API std::wstring KnownFolderW(Folders id, const std::wstring& tail);

// File::getDocumentsDir for a caller that keeps what it makes of it: where
// the look-up of the home folder (HOME not set) gets no answer, NoAnswer is
// raised in place of an empty folder.
std::string DocumentsDirAnswered();

// Puts the folder table back to its state at load (empty, unfilled), so
// that tests can fill it again. Only while no other thread asks for a
// folder.
void ResetFolderTable();

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FOLDERTABLE_H_
