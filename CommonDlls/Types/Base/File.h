// TypesDll::File: the value class of a narrow path, and the static path and
// whole-file operations that apply the same rules to any narrow or wide text.
//
// Path text rules: the backslash is the only separator; a forward slash is
// an ordinary character. Narrow texts are bytes (UTF-8 or the ANSI code
// page); wide texts hold UTF-16 units. The text rules never fail: empty or
// unusual texts simply give the results the contracts below describe.
//
// File-system access: every path reaches the file system through the
// platform's path mapper (Windows form inside, native at the boundary). A
// narrow name is decoded by one rule everywhere, the UTF-8 rule of the mapper
// (UTF-8 when it is well-formed UTF-8 with a multi-byte sequence, else the
// ANSI code page), so a name that exists can also be opened, sized and
// replaced. A path holding a zero byte or unit names nothing.
//
// Failures: no operation throws (except is_contains on a bad pattern, and
// the well-known folders but folderA and folderW when memory runs out) or
// logs; failures read as false, 0, an empty text or an error number.
//
// Thread safety: only the two cached OneDrive roots are shared, each under
// its own mutex. A File or a text changed in place belongs to the calling
// thread for the call. The case-free comparisons use the process's global
// locale at the time of the call.
#ifndef TYPES_BASE_FILE_H_
#define TYPES_BASE_FILE_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "Types/TypesExport.h"

namespace TypesDll {

// The well-known folders of the folder table (see File::folderA). Folders 0,
// 1 and 3 to 7 end with a backslash; the documents folder does not. The
// type is fixed, so any 32-bit id is a valid value: ids outside 0 to 7 read
// as empty folders.
enum Folders : int32_t {
  COMMONAPPDATADIR = 0,          // registry "COMMONAPPDATADIR", alias expanded
  USERAPPDATADIR = 1,            // registry "USERAPPDATADIR", alias expanded
  DOCUMENTSDIR = 2,              // the user's documents
  COMMONSUPPORTDIR = 3,          // folder 0 + "Support\"
  USERSUPPORTDIR = 4,            // folder 1 + "Support\"
  COMMONCLASSIFICATIONSDIR = 5,  // folder 3 + "Classifications\"
  USERCLASSIFICATIONSDIR = 6,    // folder 4 + "Classifications\"
  COMMONVUNDIR = 7,              // folder 0 + "Vun\"
};

class TYPES_API File {
 public:
  // Result of get_exists_status.
  enum existsStatus {
    exists = 0,            // the path exists
    folder_not_found = 1,  // neither the path nor its folder exists
    file_not_found = 2,    // the folder exists, the path does not
    root_not_found = 3,    // an absolute path whose drive or share is missing
  };

  File() = default;
  File(const std::string& path) : path_(path) {}                  // NOLINT: a File is its text
  File(const char* path) : path_(path != nullptr ? path : "") {}  // NOLINT
  operator const std::string&() const { return path_; }           // NOLINT
  const std::string& str() const { return path_; }
  const char* c_str() const { return path_.c_str(); }

  // ---- Edits of the held path.

  // Appends a backslash unless the path ends with one ("" becomes "\").
  void add_slash_to_path();
  // Puts a backslash in front unless the path begins with one ("" -> "\").
  void insert_slash_to_path();
  // Removes one trailing backslash, if any.
  void cut_last_slash_from_path();
  // Removes one trailing backslash, then everything after the last remaining
  // backslash (which stays); no change when no backslash remains.
  void cut_last_folder_or_file_name();
  // Removes the last "." and what follows when that dot lies after the last
  // backslash (or there is none); returns this File.
  File& cut_extension();
  // Joins `name` at the end with exactly one backslash between; an empty
  // path becomes `name`, an empty `name` leaves a trailing backslash. `name`
  // may be this File ("a" becomes "a\a").
  void append_folder_or_file_name(const File& name);
  // Joins `prefix` in front with exactly one backslash between; an empty
  // path becomes `prefix`. `prefix` may be this File.
  void insert_folder_or_file_name(const File& prefix);
  // Splits at the first backslash: returns the text before it and keeps the
  // text after it. Without a backslash: returns "" and keeps the path.
  File cut_root();

  // ---- Tests and parts of the held path.

  // The path holds a backslash anywhere.
  bool has_root() const;
  bool is_first_char_a_slash() const;
  bool is_last_char_a_slash() const;
  // Equal length and every character equal after upper-casing by the global
  // locale's classification.
  bool operator==(const std::string& text) const;
  bool operator!=(const std::string& text) const;
  // The text after the last backslash (the whole path without one).
  File get_file_name() const;
  // The text after the last "." anywhere in the path (a later backslash does
  // not matter) compared with `extension` as operator== compares; without a
  // dot, true exactly when `extension` is empty.
  bool is_extension(const File& extension) const;
  bool is_absolute_path() const;
  bool is_relative_path() const;
  // is_file_on_network of the held path.
  bool is_network_path(bool flag) const;

  // ---- Static text rules, narrow and wide.

  static void add_slash_to_path(std::string& path);
  static void add_slash_to_path(std::wstring& path);
  static void cut_last_slash_from_path(std::string& path);
  static void cut_last_slash_from_path(std::wstring& path);
  static void cut_extension(std::string& path);
  static void cut_extension(std::wstring& path);
  // Cuts `base` off the front of `path` together with the separator after
  // it. True only when `base` is absolute, `path` lies under it (is_under_path)
  // and `base` ends at a separator of `path`: `base` ends with a backslash, or
  // the character of `path` after it is one. Otherwise false, `path`
  // unchanged; so a path equal to a base without trailing backslash gives
  // false, and one equal to a base with it becomes "".
  static bool make_relative_path(std::string& path, const std::string& base);
  static bool make_relative_path(std::wstring& path, const std::wstring& base);
  static bool is_last_char_a_slash(const std::string& path);
  static bool is_last_char_a_slash(const std::wstring& path);
  static std::string get_file_name(const std::string& path);
  static std::wstring get_file_name(const std::wstring& path);
  static std::string get_file_name_cut_extension(const std::string& path);
  static std::wstring get_file_name_cut_extension(const std::wstring& path);
  // The text up to and including the last backslash; "" without one.
  static std::string get_file_path(const std::string& path);
  static std::wstring get_file_path(const std::wstring& path);
  // A last "." that is not the last character and lies after the last
  // backslash.
  static bool has_extension(const std::string& path);
  static bool has_extension(const std::wstring& path);
  // The text after that dot, case kept; "" when has_extension is false.
  static std::string get_extension(const std::string& path);
  static std::wstring get_extension(const std::wstring& path);
  // get_extension(path) equals `extension` (given without its dot) ignoring
  // case; an empty `extension` matches every path without one.
  static bool is_extension(const std::string& path, const std::string& extension);
  static bool is_extension(const std::wstring& path, const std::wstring& extension);
  // "x:" of "x:\a" (up to the first ":"), "\\server\share" of a UNC path
  // (empty when server or share is missing), the first name of a relative
  // path with a backslash, else "".
  static std::string get_root(const std::string& path);
  static std::wstring get_root(const std::wstring& path);
  // Absolute: a ":" anywhere, or two leading backslashes. "\a" is relative.
  static bool is_absolute_path(const std::string& path);
  static bool is_absolute_path(const std::wstring& path);
  static bool is_relative_path(const std::string& path);
  static bool is_relative_path(const std::wstring& path);
  // Both lower-cased (to_lower); true when `base` is a prefix of `path`. No
  // separator boundary is needed; "" is a prefix of every path.
  static bool is_under_path(const std::string& path, const std::string& base);
  static bool is_under_path(const std::wstring& path, const std::wstring& base);
  // Both non-empty, lower-cased, one trailing backslash removed from each;
  // true when `a` occurs anywhere in `b`.
  static bool is_file_points_to(const std::string& a, const std::string& b);
  static bool is_file_points_to(const std::wstring& a, const std::wstring& b);
  // Every character through the global locale's tolower.
  static std::string to_lower(const std::string& text);
  static std::wstring to_lower(const std::wstring& text);
  // Shorter than 260 bytes (narrow) or UTF-16 units (wide).
  static bool is_path_length_valid(const std::string& path);
  static bool is_path_length_valid(const std::wstring& path);
  // The path survives the ANSI code page (or UTF-8) there and back.
  static bool is_path_compatible_with_mbcs(const std::wstring& path);
  static bool is_path_compatible_with_utf8(const std::wstring& path);

  // ---- The file system.

  // The path names an existing file or folder.
  static bool is_exists(const std::string& path);
  static bool is_exists(const std::wstring& path);
  static bool is_directory(const std::string& path);
  static bool is_directory(const std::wstring& path);
  static existsStatus get_exists_status(const std::string& path);
  static existsStatus get_exists_status(const std::wstring& path);
  // Creates one folder; true only when a new folder was created.
  static bool create_directory(const std::string& path);
  static bool create_directory(const std::wstring& path);
  // Creates every missing folder of the path, walking the prefixes that end
  // before each backslash (from index 1 on) and then the whole text; the
  // first prefix that can be neither found nor created is tolerated (the
  // server of a UNC path), the second gives false. "" gives true.
  static bool create_directories(const std::string& path);
  static bool create_directories(const std::wstring& path);
  // is_file_points_to(OneDrive root, path). The root is the environment
  // variable "OneDrive" (set and non-empty, shorter than 260 characters),
  // else the user's profile folder + "\OneDrive" when the variable is not
  // set; it is cached for the life of the process once found, its
  // existence never tested. The narrow and the wide form each keep their own
  // root under their own mutex.
  static bool is_file_on_one_drive(const std::string& path);
  static bool is_file_on_one_drive(const std::wstring& path);
  // Fewer than three characters: false; two leading backslashes: true; a
  // drive "x:\" on a network file system: true; otherwise, with `flag`,
  // is_file_on_one_drive, else false.
  static bool is_file_on_network(const std::string& path, bool flag);
  static bool is_file_on_network(const std::wstring& path, bool flag);
  static bool is_network_path(const std::string& path, bool flag);
  static bool is_network_path(const std::wstring& path, bool flag);

  // ---- Whole files. Contents are bytes; a wide text is stored as UTF-16LE
  // units without a byte-order mark. A size or character limit of 0 means no
  // limit. Running out of memory is a failure like any other: it gives the
  // failure result, and a file being written keeps its old content.

  // Writes `size` bytes as the whole new content of the file. An empty path
  // gives false; with `overwrite` false an existing file is refused (also
  // one created meanwhile). The file is replaced atomically: the bytes go to
  // a temporary file in the same folder, are flushed to disk, and the
  // temporary is renamed over the target, so a failure leaves the old
  // content whole. An existing target keeps its owner and permissions,
  // taken from the file examined and without its set-user-id, set-group-id
  // and sticky bits; a read-only one (no owner write bit, or not writable
  // by the caller) is refused; a symbolic link is written through. A target
  // that cannot be replaced without splitting it is written in place
  // (emptied, then written): a device or a pipe, and a regular file with
  // more than one name (hard links), which so stays one file whose every
  // name sees the new content; a write that fails part way then leaves it
  // partly written. Only the entry examined is written: a name changed
  // meanwhile is refused, and so is a pipe that no one reads. Whether to
  // write in place is decided again on the entry opened, before anything is
  // written: one that is not the node examined, or no longer of a kind or
  // with the names that are written in place, or read-only, is refused and
  // keeps its content (it is not replaced instead). True when every byte was
  // written and the file closed.
  static bool save_to_file(const std::wstring& path, const void* data, std::uint64_t size,
                           bool overwrite);
  static bool save_to_file(const std::string& path, const void* data, std::uint64_t size,
                           bool overwrite);
  static bool save_to_file(const std::string& path, const std::string& text, bool overwrite);
  static bool save_to_file(const std::string& path, const std::wstring& text, bool overwrite);
  static bool save_to_file(const std::wstring& path, const std::string& text, bool overwrite);
  static bool save_to_file(const std::wstring& path, const std::wstring& text, bool overwrite);

  // Reads the file, up to `maxBytes`, into a new array of (count + 1) bytes
  // whose last byte is zero; the caller releases it with delete[]. `buffer`
  // is null first; after a short read the array is handed out with the bytes
  // read and the result is false.
  static bool load_file(const std::wstring& path, char*& buffer, std::uint64_t& size,
                        std::uint64_t maxBytes = 0);
  static bool load_file(const std::string& path, char*& buffer, std::uint64_t& size,
                        std::uint64_t maxBytes = 0);
  // The text is emptied first and receives the bytes. The path may be the
  // text itself (of either form below).
  static bool load_file(const std::wstring& path, std::string& text, std::uint64_t maxBytes = 0);
  static bool load_file(const std::string& path, std::string& text, std::uint64_t maxBytes = 0);
  // Reads up to 2 * maxChars bytes as UTF-16LE units (an odd last byte is
  // dropped, a byte-order mark kept as a character).
  static bool load_file(const std::wstring& path, std::wstring& text, std::uint64_t maxChars = 0);
  static bool load_file(const std::string& path, std::wstring& text, std::uint64_t maxChars = 0);

  // Opens a C stream on the file; 0 or the C library's error number. A null
  // mode gives 14 (EFAULT) and a null `stream` 22 (EINVAL), `stream`
  // untouched.
  static int open_file(FILE** stream, const std::string& path, const char* mode);

  // Appends `text` to the file, after a line feed when the file is not
  // empty; a missing file is created with the text alone. The old content is
  // never rewritten: a failed write leaves it as it was. A read-only file
  // and a pipe that no one reads are refused. `unused` is not looked at.
  // The file may have other writers (other processes): each append holds
  // the lock that every appending writer takes for its write, so a failed
  // write takes back only its own bytes. An append waits for another
  // writer's lock at most a second, then fails with nothing written; after
  // such a wait, the appends of this process to that file wait for it only
  // a hundredth of a second, until one takes it again. On a file system
  // that refuses the lock the text is appended without it. A file whose
  // name went while the append waited (a log rotated) gets nothing. Only
  // a write that fails part way and cannot be taken back (an append-only
  // file, an I/O error, a file written without the lock) leaves the part it
  // wrote, and fails.
  static bool append_to_file(const std::string& path, const std::string& text,
                             std::uint64_t unused = 0);

  // Both files read whole and equal in every byte.
  static bool compare_content(const std::string& first, const std::string& second);

  // Searches the file's text (up to `maxBytes`, and up to its first zero
  // byte) for `pattern`, read and searched as std::regex_search with a
  // default std::regex (ECMAScript grammar) would: the same answer for every
  // valid pattern, and std::regex_error with the same code for one that is
  // not valid (the only exception). The matcher keeps its backtracking state
  // on the heap, so a long file never exhausts the stack. False also when
  // the file cannot be loaded, when memory runs out, and when the search
  // needs more steps or memory than the matcher's bounds (a nested repeat
  // over a long run, or a group repeated once per character of a file of
  // many megabytes).
  static bool is_contains(const std::string& path, const std::string& pattern,
                          std::uint64_t maxBytes = 0);

  // Seconds since 1970 of the last change; 0 when missing or unreadable.
  static std::int64_t get_last_modify(const std::string& path);
  static std::int64_t get_last_modify(const std::wstring& path);
  // The first file's get_last_modify is greater than the second's.
  static bool is_newer(const std::string& first, const std::string& second);
  // Size in bytes of a regular file; 0 when it cannot be examined.
  static std::int64_t get_size(const std::string& path);
  static std::int64_t get_size(const std::wstring& path);
  // The file version of a Windows executable's version resource as
  // "a.b.c.d"; "" for files without one.
  static std::string get_version(const std::wstring& path);
  // Walks both dot-separated lists while both have pieces (read as decimal
  // integers, a non-number as 0); false as soon as a piece of `second` is
  // smaller than the piece of `first` at the same place, else true.
  static bool is_requested_version(const std::string& first, const std::string& second);

  // ---- Well-known folders. Paths come in Windows form: the system's
  // folders pass through the path mapper, and their narrow form is UTF-8
  // (which the mapper reads back losslessly); the narrow side of the folder
  // table holds the registry values as the narrow registry functions give
  // them (ANSI code page), the wide side their UTF-16 form. Running out of
  // memory gives folderA and folderW an empty text; the others let
  // std::bad_alloc out rather than give a folder without its backslash.

  // The folder of `id` joined with `tail`: one backslash between, the
  // tail's leading backslashes dropped. The folder table is filled on the
  // first call that finds the registry value "COMMONAPPDATADIR" under
  // getRegistryRoot() + "Environment Params" (HKEY_LOCAL_MACHINE) and never
  // changes afterwards; while it is missing every call gives "" and the
  // next call tries again. An id outside 0 to 7 reads as an empty folder
  // ("\" + tail). Never throws: memory lacking also gives "".
  static std::string folderA(const Folders& id, const std::string& tail);
  // The wide folder of `id` followed directly by `tail` (nothing added or
  // removed between); "" while the table cannot be filled, `tail` alone for
  // an id outside 0 to 7.
  static std::wstring folderW(const Folders& id, const std::wstring& tail);
  // Expands a leading "${NAME}" alias in place (the first "}" ends the
  // head): ${COMMONAPPDATADIR}, ${USERAPPDATADIR}, ${DOCUMENTSDIR} and
  // ${COMMONSUPPORTDIR} by the folder table as it is (not filled for this),
  // ${SYSCOMMONAPPDATADIR} and ${SYSUSERAPPDATADIR} by the system's folders,
  // other "$" heads by "", a head without "$" by itself; the rest is joined
  // with one backslash and the result ends with a backslash. Without a "}"
  // only the trailing backslash is added and the result is false.
  static bool decodeFolderAlias(std::string& path);
  static bool decodeFolderAlias(std::wstring& path);
  // The machine's and the user's application data folders; with
  // `addCompany` followed by "\Velorin" (no trailing backslash).
  static File getCommonAppDataDir(bool addCompany);
  static File getUserAppDataDir(bool addCompany);
  static std::wstring getCommonAppDataDirW(bool addCompany);
  static std::wstring getUserAppDataDirW(bool addCompany);
  // The system temporary folder with a trailing backslash; "" when it does
  // not fit 260 characters.
  static File getLocalTempDir();
  // The file-system library's temporary folder. Throws its error when no
  // temporary folder can be determined.
  static File getUserTempDir();
  // "Velorin", with a backslash when `addSlash`.
  static std::string getCompanyFolder(bool addSlash);
  static std::wstring getCompanyFolderW(bool addSlash);
  // getUserAppDataDir(false) + "\Velorin\TessaronQZ2026_RV\".
  static File getProgramUserDir();
  // getProgramUserDir() + _tempFolderName, each ending with a backslash.
  static File getProgramUserTempDir();
  // The "Path" value of the executable's App Paths key (HKEY_LOCAL_MACHINE),
  // as stored; a null name asks for this product's executable. "" when it
  // is not registered or does not fit 260 characters.
  static std::string getExeDir(const char* exeName);
  static std::wstring getExeDirW(const wchar_t* exeName);
  // The user's documents folder, no trailing backslash.
  static File getDocumentsDir();
  static std::wstring getDocumentsDirW();
  // Byte counts of the file system holding `path`; false for a path over
  // 1023 characters or one that cannot be examined (out-values untouched).
  static bool getFreeSpace(const std::string& path, std::uint64_t& freeToCaller,
                           std::uint64_t& total, std::uint64_t& totalFree);

  // ---- File operations. None throws or logs; single-file operations give
  // a bool, folder-wide ones the number of entries handled before the first
  // error. Running out of memory is such a failure: it gives false, the
  // count so far, or an empty name, and leaves no file half written and no
  // temporary file. An exception that a caller's callback raises reaches
  // the caller. A file without its owner's write bit is read-only: it is
  // never deleted, nor replaced by a copy or a rename.

  // Entry kinds that enumerate_files reports (bit flags).
  enum eFiles {
    folders = 1,
    files = 2,
    folders_and_files = 3,
  };

  static bool delete_file(const std::string& path);
  static bool delete_file(const std::wstring& path);
  // Copies a regular file; an existing target is refused with
  // `failIfExists`. A target with more than one name (hard links) is written
  // in place, so every name of it sees the copy; a copy that fails part way
  // then leaves it partly written. The last argument is not used.
  static bool copy_file_with_deadlock_check(const std::string& source, const std::string& target,
                                            bool failIfExists, int unused);
  // Moves a file or folder, replacing an existing file; onto another name
  // of the same file (a hard link) only the target's name stays. Across
  // file systems a file is copied beside the target, its source deleted,
  // and only then the copy put in the target's place: when the source
  // cannot be deleted the move fails and both files stay as they were.
  static bool rename_file(const std::string& source, const std::string& target);
  static bool rename_file(const std::wstring& source, const std::wstring& target);
  // Renames with target completion: a target without backslash lands in
  // the source's folder, one without extension takes the source's; a name
  // equal to the source ignoring case does nothing; a missing target folder
  // is created. A missing source gives true. The target is replaced only by
  // a rename that succeeds.
  static bool unix_rename_file(const std::string& source, const std::string& target);
  static bool unix_rename_file(const std::wstring& source, const std::wstring& target);
  // The path up to and including the file name's last dot and at most two
  // characters after it, then "$" (plan.dwg -> plan.dw$, a.b -> a.b$). A
  // file name without a dot gives the path unchanged.
  static std::string makeBackupFileName(const std::string& path);
  static std::wstring makeBackupFileName(const std::wstring& path);
  // Moves an existing file to its backup name (replacing an older backup)
  // and gives that name; gives the path itself when nothing was moved.
  static std::string create_backup_file(const std::string& path);
  static std::wstring create_backup_file(const std::wstring& path);
  // When `path` exists, replaces it with the first free name "base(n).ext"
  // (n from 1; a trailing "(...)" of the base is replaced; the dot stays
  // for a name without extension, and "base(n)." counts as taken when
  // "base(n)" exists: as on Windows, the trailing dot names nothing of its
  // own). A `callback` that gives false for a taken name stops the search:
  // false, path unchanged.
  static bool create_unique_countered_name(std::string& path,
                                           const std::function<bool(const std::string&)>& callback);
  static bool create_unique_countered_name(
      std::wstring& path, const std::function<bool(const std::wstring&)>& callback);
  // Makes the file readable and writable by everyone (never executable);
  // a symbolic link is not followed. False for a missing file.
  static bool set_file_rights_allow_everyone_all(const std::string& path);
  // Calls `callback` with the full path of each entry of the pattern's
  // folder (and, when `recursive`, its sub-folders) whose kind is in
  // `kinds` and whose name matches the pattern's last part ("*" as base or
  // extension matches anything; else equal ignoring case). A callback that
  // gives false stops the walk, that entry uncounted. Gives the count.
  static int32_t enumerate_files(const std::string& pattern,
                                 const std::function<bool(const std::string&)>& callback,
                                 bool recursive, eFiles kinds);
  static int32_t enumerate_files(const std::wstring& pattern,
                                 const std::function<bool(const std::wstring&)>& callback,
                                 bool recursive, eFiles kinds);
  // Deletes the matching files of the folder tree; folders stay.
  static int32_t delete_files(const std::string& pattern);
  static int32_t delete_files(const std::wstring& pattern);
  // Copies the matching files of the folder tree below `target`, keeping
  // their sub-folders; the target folders are created as needed.
  static int32_t copy_files(const std::string& pattern, const std::string& target,
                            bool failIfExists);
  // Moves the matching files of the folder tree into `target` itself (which
  // must exist) and calls `callback` with each new path. A file that this
  // call moved is neither moved again nor replaced by a later one of the
  // same name.
  static int32_t move_files(const std::string& pattern, const std::string& target,
                            const std::function<void(const std::string&)>& callback);

  // ---- The file cache. The whole file from a process-wide cache keyed by
  // the exact path, read again only when its modification time (seconds)
  // changed; an entry whose file is gone is dropped. Thread-safe.

  // The file's bytes; "" when it cannot be read or is empty.
  static std::string cached_load(const std::wstring& path);
  // The cached bytes and their count, valid until a later call finds the
  // file changed; null when the file cannot be read (size untouched) or is
  // empty (size 0).
  static const char* cached_load(const std::wstring& path, std::uint64_t& size);

 protected:
  // Fills the folder table once; throws std::runtime_error("Not
  // initalized") while "COMMONAPPDATADIR" is not registered, and leaves the
  // table unfilled, raising an exception of the failure, while the registry
  // gives no answer (busy, no descriptor free), nor the account's entry
  // that gives the user's home folder when HOME is not set.
  static void initalize_folders();
  // The sub-folder of the program user folder that getProgramUserTempDir
  // gives; empty unless the host sets it.
  static File _tempFolderName;

 private:
  std::string path_;
};

namespace Cache {

// One cached file: its modification time when it was read, its size and
// its bytes (null for an empty file), owned.
class TYPES_API Data {
 public:
  Data(std::int64_t modified, std::uint64_t byteCount, char* ownedBytes)
      : time(modified), size(byteCount), bytes(ownedBytes) {}
  virtual ~Data() { delete[] bytes; }
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

  std::int64_t time;
  std::uint64_t size;
  char* bytes;
};

}  // namespace Cache

}  // namespace TypesDll

#endif  // TYPES_BASE_FILE_H_
