// Internal to Types: the XML text of a database without its file, and the
// loading of one folder and of a translation file, as the process-wide list
// uses them.
#ifndef TYPES_ELEMENTS_INTERNAL_CLASSIFICATIONDATABASE_H_
#define TYPES_ELEMENTS_INTERNAL_CLASSIFICATIONDATABASE_H_

#include <string>
#include <vector>

#include "Types/Elements/ClassificationDatabase.h"

namespace TypesDll {
namespace ItemClassification {

namespace internal {

// Reads a database from the text of an XML document (File::load without
// the file).
bool LoadDatabaseText(const std::string& text, Database::File& database);
// The XML text that File::save writes.
std::string SaveDatabaseText(const Database::File& database);

// File::load of the database at `path` into `database` (cleared first),
// for the process-wide list, which keeps what it loads (NoAnswer.h): a
// file that cannot be read for a reason that passes raises NoAnswer, and
// running out of memory raises std::bad_alloc.
bool LoadDatabaseFile(const std::string& path, Database::File& database);

// Appends each database of the folder (Windows form, with or without its
// trailing backslash) to `list`, in the order the file system gives them:
// the files whose extension is ".xml" in any case that load, each
// translated with loadClassificationTranslations from the file of its name
// with the extension `language`. A language that is not a plain token
// (letters, digits, "-" and "_") names no translation file. A folder that
// is not there or may not be listed adds nothing. A listing, a database or
// a translation file that gets no answer raises NoAnswer, with the
// databases appended before it in `list`.
void loadClassificationFolder(const std::string& folder, std::vector<Database::File>& list,
                              const std::string& language);
// Applies the translation file at `path`, when it exists: lines of a code,
// a tab and its description (the first line of a code counts; lines
// without a tab are passed over) replace the descriptions of every entry
// of every group with that code. A file that gets no answer raises
// NoAnswer with the descriptions as they were.
void loadClassificationTranslations(const std::string& path, Database::File& database);

}  // namespace internal

}  // namespace ItemClassification
}  // namespace TypesDll

#endif  // TYPES_ELEMENTS_INTERNAL_CLASSIFICATIONDATABASE_H_
