// Internal to Types: puts the folder table back to its state at load
// (empty, unfilled), so that tests can fill it again. Only while no other
// thread asks for a folder.
#ifndef TYPES_BASE_INTERNAL_FOLDERTABLE_H_
#define TYPES_BASE_INTERNAL_FOLDERTABLE_H_

namespace TypesDll {
namespace internal {

void ResetFolderTable();

}  // namespace internal
}  // namespace TypesDll

#endif  // TYPES_BASE_INTERNAL_FOLDERTABLE_H_
