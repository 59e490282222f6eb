// Single-file operations on native paths with the semantics of the Windows
// file functions the system's rules rely on, and the pieces they share with
// the whole-file saves and the logs:
//   - a file without its owner's write bit is read-only: it is not deleted,
//     not replaced by a copy or a move, whoever asks (also root); a file
//     this process may not write counts as read-only too;
//   - a file is replaced atomically: its new content goes to a temporary
//     file beside it, which is flushed and renamed over it, so it holds the
//     old or the whole new content, and the temporary is removed on every
//     way out; a copy keeps the source's permission bits and modification
//     time; a target with more than one name (hard links) is written in
//     place instead, so that it stays one file and every name sees the
//     copy (a copy that fails part way then leaves it partly written);
//   - a move renames, replacing an existing file; onto another name of the
//     same file (a hard link) it removes the source's name; across file
//     systems it copies, removes the source and only then puts the copy in
//     the target's place, so a failed move leaves both files as they were;
//   - a symbolic link is deleted, moved or replaced itself, never the file
//     it points to.
// The operations give false on failure and set no state; FolderOf and
// NameOf give texts and fail only for want of memory. What the operations
// allocate (a copy's buffer and the names of its temporary files) is made
// before anything is opened for writing: running out of memory throws
// std::bad_alloc with every file as it was.
//
// Thread safety: any thread may call.
#ifndef TYPES_PLATFORM_INTERNAL_SINGLEFILEOPERATIONS_H_
#define TYPES_PLATFORM_INTERNAL_SINGLEFILEOPERATIONS_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>

#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/LockWait.h"
#include "Types/TypesExport.h"

namespace platform {

// ---- Pieces shared by the whole-file operations, the logs and the ones
// below.

// Writes all `size` bytes to `fd`, again after an interruption or a short
// write; false at the first other failure. Allocates nothing, so it may run
// once a file is open for writing. Up to a gibibyte goes to one write call.
bool WriteAll(int fd, const char* bytes, std::uint64_t size);

// How long an append waits for another writer's lock on the file, in
// milliseconds (AppendWhole); once a wait for the lock of that file ran
// out, kStalledLockWaitMs (LockWait.h).
constexpr int kAppendLockWaitMs = 1000;

// What an append left in the file.
struct [[nodiscard]] Appended {
  // Every byte is in the file.
  bool whole;
  // How many bytes of the append after its lead are in the file: all of
  // them when whole; otherwise none, or the part written before a failure
  // that could not be taken back.
  std::uint64_t kept;
};

// When the first `lead` bytes of an append (a line break before a line)
// are written, as the file stands once the append holds its lock.
enum class LeadWhen {
  // After content: left out of a file that is empty.
  kAfterContent,
  // After a line left unended: only when the file's last byte is something
  // other than a line feed, such as the part of a line that a writer
  // killed in the middle of its write left behind, so that what follows
  // begins a line of its own. A file whose last byte cannot be read (open
  // for writing only) counts as ending in a line feed.
  kAfterPartLine,
};

// Appends the `size` bytes at `bytes` to `fd`, a file open for appending,
// all of them or none, in a file that other writers (other processes too)
// append to as well:
//   - Every appending writer of a regular file holds one lock around the
//     size it reads, its write and its take-back: an exclusive
//     open-file-description lock over the whole file (fcntl(2)
//     F_OFD_SETLK), which belongs to the open file description on local
//     and network file systems alike, so that two descriptors of one
//     process exclude each other as two processes do, and closing another
//     descriptor of the file does not let it go. The bytes of one append
//     are never split by another's, and a take-back removes only what
//     this append wrote.
//   - The lock is waited for at most kAppendLockWaitMs; then nothing is
//     written, as on a full disk. A wait that runs out marks the file (its
//     device and inode) for the whole process: from then on every append
//     and rotation of this process on that file waits for the lock only
//     kStalledLockWaitMs, until one of them takes it, which clears the
//     mark. So a writer that is stopped while it holds the lock (in a
//     debugger, say) costs this process one bound in all, however many
//     threads and appends come after, and then nothing is written to that
//     file until the lock is free again.
//   - A file system that refuses the lock (EINVAL, EOPNOTSUPP, or ENOLCK
//     for a whole bound: the kernel also gives ENOLCK for want of memory
//     for a lock, which passes) is written without it: nothing keeps other
//     writers out, so nothing is taken back either, as for a pipe (below).
//     A file marked so is not waited for again while ENOLCK lasts.
//   - A file whose last name went while the append waited for the lock
//     (the log was rotated twice meanwhile) gets nothing: the append
//     fails, and a caller that opens the name again writes there.
//   - A write that fails part way (a full disk, a file-size limit) is taken
//     back under the lock: the file is cut to the size it had under the
//     lock, so that no part of a line or record stays with the next one
//     glued onto it. When the cut fails too (an append-only file, an I/O
//     error), when the file was written without the lock, or when it is
//     not a regular one (a pipe, a device: nothing to lock or take back),
//     the part written stays and `kept` says how much of it: the caller
//     must not write those bytes again.
//   - The first `lead` bytes (at most `size`: a line break before a line,
//     say) are written only where `when` says, as the file stands under
//     the lock; elsewhere they are left out.
// Allocates nothing.
Appended AppendWhole(int fd, const char* bytes, std::uint64_t size, std::uint64_t lead = 0,
                     LeadWhen when = LeadWhen::kAfterContent);

// Renames the log file at the native `path` to `backup`, replacing an
// older one, when it is larger than `limit` bytes, so that its appending
// writers (other processes too) begin a new one. Decided on the file
// itself under the lock its appending writers take (AppendWhole, with the
// same bounded wait and mark): it is opened (never created), its size is
// read under the lock, and it moves only while `path` still names the file
// that was opened, so that a writer that opened the log before another
// rotated it does not rotate again (which would remove the other's fresh
// `backup`). A writer that opened the old file before the rename appends
// to `backup`. True when the file moved; false when it is missing, not a
// regular file, cannot be opened for writing (read-only), not above the
// limit, no longer under that name, when the lock is not taken in time, or
// when the move fails.
bool RotateWhenLarger(const std::string& path, const std::string& backup, std::uint64_t limit);

// For tests: `hook` (null: none) runs on the waiting thread, with the
// file's status, each time an append or a rotation finds the lock of a
// file held by another writer, or refused with ENOLCK, and is about to wait
// for it; the lock is tried again at once after it.
// Set it only while no append runs on another thread.
void SetAppendLockWaitHook(void (*hook)(const struct stat& file));

// The folder of the native `path` (up to its last "/"; "." for a bare name,
// "/" for a name in the root) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// The read-only attribute of the entry whose status is `info` (read without
// following a link, or from an open descriptor): it has no owner write bit.
// A symbolic link itself never has it. Root passes every access test, so
// the bit is tested on its own.
bool HasReadOnlyBit(const struct stat& info);

// Read-only in the sense of the file attribute: the entry `name` of the
// open folder `folder` (AT_FDCWD: `name` is a path), whose status is
// `info`, has the read-only attribute, or this process may not write it.
bool IsReadOnly(int folder, const std::string& name, const struct stat& info);
bool IsReadOnly(const std::string& path, const struct stat& info);

// Renames `from` to `to`. With `replace` an existing `to` is replaced;
// without it an existing `to` makes the rename fail (errno EEXIST), the
// test and the rename being one step, so a file created meanwhile is never
// replaced: on a file system without the no-replace rename a new name is
// linked (which fails on an existing one) and the old one removed. This is
// the one form of a rename that must not replace; errno tells a failure.
bool RenameInPlace(const std::string& from, const std::string& to, bool replace);

// A new file beside another, owned by one scope from the instant it is
// made: closed and removed when the object goes, on every way out (an
// exception's included), unless it was put in place or kept.
class TemporaryFile {
 public:
  // Makes the name of a file in the folder of the native path `beside`:
  // "." + its name (at most 200 bytes of it) + "." + twelve random
  // hexadecimal digits + ".tmp". Nothing is created yet; this is the one
  // step that allocates.
  explicit TemporaryFile(const std::string& beside);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the file for writing, close-on-exec, never one that exists,
  // with the permission bits `mode` less the umask. False when none can be
  // made. Allocates nothing.
  bool Create(mode_t mode);
  // The open file; -1 before Create and after Finish.
  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  // Flushes the content to disk and closes the file; false when either
  // fails.
  bool Finish();
  // Renames the file onto `target`, replacing an existing entry only with
  // `replace` (RenameInPlace); from then on the object leaves it there.
  // False when the rename fails.
  bool PlaceAt(const std::string& target, bool replace);
  // Leaves the file as it is when the object goes.
  void Keep() { made_ = false; }

 private:
  std::string name_;
  // Where the random digits stand in `name_`.
  std::size_t digits_ = 0;
  Descriptor fd_{-1};
  bool made_ = false;
};

// A new folder that only this user can enter, owned by one scope from the
// instant it is made: the files in it and the folder are removed when the
// object goes, on every way out (an exception's included), unless it was
// kept. It is for files only: a folder made in it stays, and so does the
// folder itself then.
class TemporaryFolder {
 public:
  // Makes a new folder in the native folder `parent`, named `prefix`
  // followed by six random characters (mkdtemp), and keeps it open. Its
  // name is the one step that allocates; valid() tells whether it was made.
  TemporaryFolder(const std::string& parent, const std::string& prefix);
  // Makes the new folder at the native `path` itself, for a caller whose
  // folder's name is its own (it tries another name when this one is
  // taken): anything standing there already, a link included, is never
  // used, and valid() is false then. Otherwise as above.
  TYPES_API explicit TemporaryFolder(const std::string& path);
  // Removes what is in it through its open descriptor, so that nothing
  // there allocates, then the folder.
  TYPES_API ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // The folder moves to the new object; the old one owns nothing.
  TemporaryFolder(TemporaryFolder&& other) noexcept = default;

  bool valid() const { return folder_.valid(); }
  // The folder's native path.
  const std::string& path() const { return path_; }
  // Leaves the folder and its files where they are when the object goes
  // (the folder is handed over); valid() is false from then on.
  void Keep() { folder_.Close(); }

 private:
  // Opens the folder just made at path_, or removes it when it cannot be
  // opened.
  void OpenMade();

  std::string path_;
  Descriptor folder_{-1};
};

// A file that a step of the caller makes at a native name of the caller's
// choosing (a copy, a download), owned by one scope from the moment the
// step reports it made: removed when the object goes, on every way out (an
// exception's included), whatever its attributes (a copy keeps the
// read-only bit of its source). The name is given when the object is made,
// before the step runs; the removal allocates nothing, so that running out
// of memory as the scope ends leaves no file behind.
class OwnedFile {
 public:
  explicit OwnedFile(std::string path) : path_(std::move(path)) {}
  TYPES_API ~OwnedFile();
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  const std::string& path() const { return path_; }
  // The caller's step has made the file at path(): it is this object's from
  // now on. A step that failed made none (or removed what it made), and a
  // file that stood there before is not the caller's to remove.
  void Own() { owned_ = true; }

 private:
  std::string path_;
  bool owned_ = false;
};

// Puts a new file in the place of the native `target` at once: a
// TemporaryFile beside it is created with `mode`, `fill(fd)` writes its
// content (and gives it what it keeps of the old: owner, permission bits,
// times), then it is flushed, closed and renamed onto `target`, replacing
// an existing entry only with `replace`. False when a step fails or `fill`
// gives false: the temporary file is gone and `target` as it was. Only the
// temporary's name is allocated, before anything is made; an exception of
// `fill` leaves through the call, the temporary removed.
template <typename Fill>
bool ReplaceAtomically(const std::string& target, mode_t mode, bool replace, const Fill& fill) {
  TemporaryFile temporary(target);
  return temporary.Create(mode) && fill(temporary.fd()) && temporary.Finish() &&
         temporary.PlaceAt(target, replace);
}

// ---- Single-file operations.

// Removes a file (anything but a folder). A read-only file stays.
TYPES_API bool DeleteFileNative(const std::string& path);

// Copies the regular file `source` to `target`. An existing target is
// refused when `fail_if_exists` is set, when it is a folder or read-only.
TYPES_API bool CopyFileNative(const std::string& source, const std::string& target,
                              bool fail_if_exists);

// Moves `source` (a file or a folder) to `target`, replacing an existing
// file; a folder or a read-only file at `target` is refused. When `target`
// is another name of the file `source` names (a hard link), the source's
// name is removed, so only the target's stays; one name spelled two ways
// (through a linked folder) is left as it is. Across file systems only a
// file can move: it is copied to a temporary file beside the target, the
// source is removed, and the copy is then renamed onto the target. When
// the source cannot be removed the copy is removed too and the call fails
// with both files as they were; should the final rename fail, the file
// goes back to the source's name (or stays whole under the temporary one).
bool MoveFileNative(const std::string& source, const std::string& target);

// Makes the regular file readable and writable by everyone, and executable
// by nobody (permission bits 0666); a read-only file stays read-only and
// becomes readable by everyone (0444). A symbolic link is not followed: the
// call fails on one. False when the file cannot be opened for reading or
// its permissions cannot be set.
bool SetEveryoneReadWrite(const std::string& path);

// Replaces the file at `path` with `bytes` without following a symbolic
// link (ReplaceAtomically; the new file has the permission bits 0600): a
// link standing there is replaced itself and the file it points to stays
// untouched. A folder or a read-only file at `path` is refused.
TYPES_API bool ReplaceFileNoFollow(const std::string& path, const std::string& bytes);

// Removes the folder at `path` when it is empty (a link is not followed).
TYPES_API bool RemoveEmptyFolder(const std::string& path);

}  // namespace platform

#endif  // TYPES_PLATFORM_INTERNAL_SINGLEFILEOPERATIONS_H_
