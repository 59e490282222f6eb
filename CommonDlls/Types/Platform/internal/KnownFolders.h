// The well-known folders of the user and the machine, found by the XDG base
// directory rules and the environment, as native paths, and the free space
// of the file system that holds a path.
//
// Each folder is read afresh from the environment at every call (tests
// point them at scratch folders by setting the variables); none is created
// or tested for existence. A variable that is unset, empty or not an
// absolute path is ignored, as the XDG rules say.
//
// Thread safety: any thread may call; the environment must not be changed
// while another thread reads it.
#ifndef TYPES_PLATFORM_INTERNAL_KNOWNFOLDERS_H_
#define TYPES_PLATFORM_INTERNAL_KNOWNFOLDERS_H_

#include <cstdint>
#include <string>

#include "Types/TypesExport.h"

namespace platform {

// The user's documents: $XDG_DOCUMENTS_DIR, else the profile folder's
// "Documents". Empty when no profile folder is known.
std::string DocumentsFolder();

// The user's (roaming) application data: $XDG_CONFIG_HOME, else the profile
// folder's ".config". Empty when no profile folder is known.
std::string UserAppDataFolder();

// As DocumentsFolder and UserAppDataFolder, for a caller that keeps what it
// finds: where the profile folder is looked up and the look-up gets no
// answer, NoAnswer is raised (UserProfileFolderAnswered, System.h), where
// the forms above give an empty folder.
std::string DocumentsFolderAnswered();
std::string UserAppDataFolderAnswered();

// The application data shared by all users: the first absolute entry of
// $XDG_DATA_DIRS, else "/usr/local/share".
std::string CommonAppDataFolder();

// The system temporary folder: $TMPDIR, else "/tmp".
std::string TempFolder();

// The byte counts of the file system holding `native_path`: free to this
// caller, total, and free in all. False when the path cannot be examined.
bool FreeDiskSpace(const std::string& native_path, std::uint64_t* free_to_caller,
                   std::uint64_t* total, std::uint64_t* total_free);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_KNOWNFOLDERS_H_
