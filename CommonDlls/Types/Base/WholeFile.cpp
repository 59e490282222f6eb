// Whole-file reading and writing. Files are opened through the platform's
// path mapper with the POSIX calls, binary, close-on-exec.
//
// A save of a file with one name never truncates it in place: it writes a
// temporary file in the target's folder, flushes it to disk and renames it
// over the target, so a reader sees the old or the new content, never a
// mix, and a failed save leaves the old content whole. A file with more than
// one name (hard links) is written in place instead: a rename would give the
// target's name a new file and leave the other names with the old one.
//
// Every operation reports failure through its result: an exception on the
// way (out of memory above all) gives the failure result, and everything
// that may run out of memory happens before a file is opened for writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Base/ForEachToken.h"
#include "Types/Base/NumberText.h"
#include "Types/Base/internal/CarriedPastGuard.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/StandardRegex.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Base/internal/WholeFileSaves.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/Descriptor.h"
#include "Types/Platform/internal/FileErrors.h"
#include "Types/Platform/internal/FileVersion.h"
#include "Types/Platform/internal/NoWaitOpen.h"
#include "Types/Platform/internal/SingleFileOperations.h"

namespace TypesDll {
namespace {

using internal::LastModify;
using internal::LoadBytes;
using internal::OrOnException;
using internal::Size;
using platform::Descriptor;
using platform::FolderOf;
using platform::WriteAll;

// Symbolic links are followed at most this deep, as the kernel does.
constexpr int kMaxLinkDepth = 40;

// The name a save writes to, examined: symbolic links are followed to their
// final target, which is replaced (or created) while the links stay. `info`
// gets the status of that name itself, read without following a link, and
// `present` whether it exists: what the save writes or replaces is judged
// by this look-up alone, never by a link swapped in after it. A loop of
// links gives "".
std::string FollowLinks(std::string native, struct stat& info, bool& present) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    present = ::lstat(native.c_str(), &info) == 0;
    if (!present || !S_ISLNK(info.st_mode)) return native;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
    ssize_t length = ::readlink(native.c_str(), target.data(), target.size() - 1);
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size() - 1) return std::string();
    std::string next(target.data(), static_cast<std::size_t>(length));
    native = next[0] == '/' ? next : FolderOf(native) + "/" + next;
  }
  return std::string();
}

// What runs in the gap between examining the file a save writes and
// opening it: nothing but in tests.
std::atomic<void (*)(const std::string& native)> between_examining_and_opening{nullptr};

// Writes into an existing file that cannot be replaced, as a plain save
// would: a device or a pipe, or a regular file with more than one name.
// `examined` is the status the file was examined with: only that very
// entry is written, and only while it is still one to write in place and
// not read-only, as the open tells of what it opened; never one a link
// changed in meanwhile points to, nor a new file that took the name (and
// perhaps the number) of the one examined. A pipe that no one reads is
// refused rather than waited for.
bool WriteInPlace(const std::string& native, const struct stat& examined, const char* bytes,
                  std::uint64_t size) {
  Descriptor fd(platform::OpenExaminedForRewrite(native, examined));
  if (!fd.valid()) return false;
  bool written = WriteAll(fd.get(), bytes, size);
  return fd.Close() && written;
}

bool SaveBytes(const std::string& native, const void* data, std::uint64_t size, bool overwrite) {
  if (native.empty() || (data == nullptr && size != 0)) return false;
  const char* bytes = static_cast<const char*>(data);
  struct stat info {};
  bool present = false;
  const std::string target = FollowLinks(native, info, present);
  if (target.empty()) return false;
  if (present && !overwrite) return false;
  if (present && (S_ISDIR(info.st_mode) || platform::IsReadOnly(target, info))) return false;
  if (void (*hook)(const std::string&) = between_examining_and_opening.load()) hook(target);
  if (present && platform::IsWrittenInPlace(info)) return WriteInPlace(target, info, bytes, size);
  // A new file is made with the default permissions of a new file (0666
  // less the umask). One that replaces another keeps the owner (where this
  // process may set it) and the permission bits of the file examined, but
  // never its set-user-id, set-group-id or sticky bit: a file a save makes
  // never runs with another's rights. The owner first, since a change of
  // owner may clear permission bits.
  return platform::ReplaceAtomically(target, 0666, overwrite, [&](int fd) {
    if (present) {
      if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
          ::fchown(fd, info.st_uid, info.st_gid) != 0) {
        // Where this process may not set the owner, the file is its own.
      }
      if (::fchmod(fd, info.st_mode & 0777) != 0) return false;
    }
    return WriteAll(fd, bytes, size);
  });
}

std::string WideBytes(const std::wstring& text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto unit = static_cast<std::uint32_t>(text[i]);
    bytes[2 * i] = static_cast<char>(unit & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

// Reads the whole file `native`, or its first `max_bytes` when that is not
// 0, into the room `make(size)` gives for `size` bytes (it throws when
// there is none); `count` is the number of bytes read once there was room.
// False when the file cannot be opened or sized, or fewer bytes could be
// read than were asked for; `error` then gets the errno of the step that
// failed (EIO for a file that ended before the size it had when opened).
template <typename Make>
bool ReadWhole(const std::string& native, std::uint64_t max_bytes, std::uint64_t& count, Make make,
               int& error) {
  error = ENOENT;
  if (native.empty()) return false;
  // Opened without waiting, so that a named pipe under the name cannot hang
  // the call; it cannot be sized and fails below. A device stays
  // non-blocking and reads as what it gives at once.
  Descriptor fd(platform::OpenForReadingNoWait(native, platform::ReadableKind::kAnyButFolder));
  if (!fd.valid()) {
    error = errno;
    return false;
  }
  off_t end = ::lseek(fd.get(), 0, SEEK_END);
  if (end < 0 || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
    error = errno;
    return false;
  }
  auto amount = static_cast<std::uint64_t>(end);
  if (max_bytes != 0 && max_bytes < amount) amount = max_bytes;
  error = EFBIG;
  if (amount >= SIZE_MAX) return false;
  char* array = make(static_cast<std::size_t>(amount));
  std::uint64_t got = 0;
  error = EIO;
  while (got < amount) {
    std::uint64_t left = amount - got;
    std::size_t chunk =
        left > (std::uint64_t{1} << 30) ? (std::size_t{1} << 30) : static_cast<std::size_t>(left);
    ssize_t read = ::read(fd.get(), array + got, chunk);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) error = errno;
    if (read <= 0) break;
    got += static_cast<std::uint64_t>(read);
  }
  count = got;
  return got == amount;
}

// Reads straight into the text, so that a large file is held once, not
// twice. `error` as ReadWhole gives it.
bool ReadText(const std::string& native, std::string& text, std::uint64_t max_bytes, int& error) {
  text.clear();
  std::uint64_t count = 0;
  return ReadWhole(
      native, max_bytes, count,
      [&text](std::size_t size) {
        text.resize(size);
        return &text[0];
      },
      error);
}

// The file at `native` as UTF-16LE units, at most `max_chars` of them when
// that is not 0, its bytes read by `load` (a narrow text form); an odd last
// byte is left out. Empty after a failure.
bool LoadUnits(const std::string& native, std::wstring& text, std::uint64_t max_chars,
               bool (*load)(const std::string&, std::string&, std::uint64_t)) {
  text.clear();
  std::uint64_t max_bytes = max_chars > UINT64_MAX / 2 ? 0 : 2 * max_chars;
  std::string bytes;
  if (!load(native, bytes, max_bytes)) return false;
  text.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return true;
}

}  // namespace

namespace internal {

bool LoadBytes(const std::string& native, char*& buffer, std::uint64_t& count,
               std::uint64_t max_bytes) {
  buffer = nullptr;
  int error = 0;
  const bool complete = ReadWhole(
      native, max_bytes, count,
      [&buffer](std::size_t size) {
        buffer = new char[size + 1];
        return buffer;
      },
      error);
  if (buffer != nullptr) buffer[count] = 0;
  return complete;
}

std::int64_t LastModify(const std::string& native) {
  struct stat info {};
  if (native.empty() || ::stat(native.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

std::int64_t Size(const std::string& native) {
  struct stat info {};
  if (native.empty() || ::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

bool LoadText(const std::string& native, std::string& text, std::uint64_t max_bytes) {
  int error = 0;
  return ReadText(native, text, max_bytes, error);
}

bool LoadTextAnswered(const std::string& native, std::string& text, std::uint64_t max_bytes) {
  int error = 0;
  if (ReadText(native, text, max_bytes, error)) return true;
  text.clear();
  if (!platform::TellsAboutTheFile(error)) throw NoAnswer();
  return false;
}

bool LoadTextAnswered(const std::string& native, std::wstring& text, std::uint64_t max_chars) {
  return LoadUnits(native, text, max_chars, LoadTextAnswered);
}

void SetBetweenExaminingAndOpening(void (*hook)(const std::string& native)) {
  between_examining_and_opening.store(hook);
}

}  // namespace internal

namespace {

// The narrow form: up to `max_bytes` bytes.
using internal::LoadText;

// The wide form: up to `max_chars` UTF-16LE units.
bool LoadText(const std::string& native, std::wstring& text, std::uint64_t max_chars) {
  return LoadUnits(native, text, max_chars, LoadText);
}

std::vector<int> VersionPieces(const std::string& text) {
  std::vector<int> pieces;
  String::ForEachToken(
      '.', [&pieces](const char* piece) { pieces.push_back(Convert::StringToInt(piece)); }, text);
  return pieces;
}

// The operations for either kind of path.
template <typename Path>
bool SaveAt(const Path& path, const void* data, std::uint64_t size, bool overwrite) {
  return OrOnException(
      false, [&] { return SaveBytes(platform::ToNativePath(path), data, size, overwrite); });
}

template <typename Path>
bool SaveWideAt(const Path& path, const std::wstring& text, bool overwrite) {
  return OrOnException(false, [&] {
    const std::string bytes = WideBytes(text);
    return SaveBytes(platform::ToNativePath(path), bytes.data(), bytes.size(), overwrite);
  });
}

template <typename Path>
bool LoadBytesAt(const Path& path, char*& buffer, std::uint64_t& size, std::uint64_t max_bytes) {
  buffer = nullptr;
  return OrOnException(
      false, [&] { return LoadBytes(platform::ToNativePath(path), buffer, size, max_bytes); });
}

// Either text form, `limit` counting its characters. The native path is
// made before the text is touched, since `path` may be the text itself; the
// text is empty after any failure.
template <typename Path, typename Text>
bool LoadTextAt(const Path& path, Text& text, std::uint64_t limit) {
  const bool loaded =
      OrOnException(false, [&] { return LoadText(platform::ToNativePath(path), text, limit); });
  if (!loaded) text.clear();
  return loaded;
}

}  // namespace

bool File::save_to_file(const std::wstring& path, const void* data, std::uint64_t size,
                        bool overwrite) {
  return SaveAt(path, data, size, overwrite);
}
bool File::save_to_file(const std::string& path, const void* data, std::uint64_t size,
                        bool overwrite) {
  return SaveAt(path, data, size, overwrite);
}
bool File::save_to_file(const std::string& path, const std::string& text, bool overwrite) {
  return SaveAt(path, text.data(), text.size(), overwrite);
}
bool File::save_to_file(const std::string& path, const std::wstring& text, bool overwrite) {
  return SaveWideAt(path, text, overwrite);
}
bool File::save_to_file(const std::wstring& path, const std::string& text, bool overwrite) {
  return SaveAt(path, text.data(), text.size(), overwrite);
}
bool File::save_to_file(const std::wstring& path, const std::wstring& text, bool overwrite) {
  return SaveWideAt(path, text, overwrite);
}

bool File::load_file(const std::wstring& path, char*& buffer, std::uint64_t& size,
                     std::uint64_t maxBytes) {
  return LoadBytesAt(path, buffer, size, maxBytes);
}
bool File::load_file(const std::string& path, char*& buffer, std::uint64_t& size,
                     std::uint64_t maxBytes) {
  return LoadBytesAt(path, buffer, size, maxBytes);
}
bool File::load_file(const std::wstring& path, std::string& text, std::uint64_t maxBytes) {
  return LoadTextAt(path, text, maxBytes);
}
bool File::load_file(const std::string& path, std::string& text, std::uint64_t maxBytes) {
  return LoadTextAt(path, text, maxBytes);
}
bool File::load_file(const std::wstring& path, std::wstring& text, std::uint64_t maxChars) {
  return LoadTextAt(path, text, maxChars);
}
bool File::load_file(const std::string& path, std::wstring& text, std::uint64_t maxChars) {
  return LoadTextAt(path, text, maxChars);
}

int File::open_file(FILE** stream, const std::string& path, const char* mode) {
  if (mode == nullptr) return EFAULT;
  if (stream == nullptr) return EINVAL;
  *stream = nullptr;
  return OrOnException(ENOMEM, [&] {
    std::string native = platform::ToNativePath(path);
    if (native.empty()) return ENOENT;
    // "e": the descriptor is not inherited by programs this process starts.
    std::string c_mode = std::string(mode) + "e";
    FILE* opened = std::fopen(native.c_str(), c_mode.c_str());
    if (opened == nullptr) return errno != 0 ? errno : EINVAL;
    *stream = opened;
    return 0;
  });
}

bool File::append_to_file(const std::string& path, const std::string& text, std::uint64_t) {
  return OrOnException(false, [&] {
    std::string native = platform::ToNativePath(path);
    if (native.empty()) return false;
    // The line with its line feed is made before the file is opened (a
    // missing one created): running out of memory leaves the file as it was.
    const std::string line = "\n" + text;
    // Opened without waiting: a pipe that no one reads is refused, and so
    // is a read-only file.
    struct stat info {};
    Descriptor fd(platform::OpenForAppendNoWait(native, &info));
    if (!fd.valid()) return false;
    // The line feed only after content, as the file stands once this
    // append holds it. A line written part way is taken back: the old
    // content stays as it was.
    if (!platform::AppendWhole(fd.get(), line.data(), line.size(), 1).whole) return false;
    return fd.Close();
  });
}

bool File::compare_content(const std::string& first, const std::string& second) {
  return OrOnException(false, [&] {
    std::string a;
    std::string b;
    return LoadText(platform::ToNativePath(first), a, 0) &&
           LoadText(platform::ToNativePath(second), b, 0) && a == b;
  });
}

bool File::is_contains(const std::string& path, const std::string& pattern,
                       std::uint64_t maxBytes) {
  // An invalid pattern's error is the one exception that reaches the
  // caller; a load that fails, a search that reaches the matcher's bounds
  // and one that runs out of memory give false.
  return internal::OrOnExceptionCarrying<std::regex_error>(
      false, [&](internal::CarriedPastGuard<std::regex_error>& invalid_pattern) {
        // Loaded straight into the text (held once) and cut at its first zero
        // byte.
        std::string text;
        if (!LoadText(platform::ToNativePath(path), text, maxBytes)) return false;
        text.resize(std::strlen(text.c_str()));
        // The standard facility's expression and answer, from a matcher that
        // keeps its backtracking state on the heap: the standard one recurses
        // per character and overflows the stack on long files.
        const internal::StandardRegex expression =
            invalid_pattern.Run([&] { return internal::StandardRegex(pattern); });
        return expression.Search(text.data(), text.data() + text.size()) ==
               internal::RegexSearchResult::kFound;
      });
}

std::int64_t File::get_last_modify(const std::string& path) {
  return OrOnException<std::int64_t>(0, [&] { return LastModify(platform::ToNativePath(path)); });
}
std::int64_t File::get_last_modify(const std::wstring& path) {
  return OrOnException<std::int64_t>(0, [&] { return LastModify(platform::ToNativePath(path)); });
}

bool File::is_newer(const std::string& first, const std::string& second) {
  return OrOnException(false, [&] {
    return LastModify(platform::ToNativePath(first)) > LastModify(platform::ToNativePath(second));
  });
}

std::int64_t File::get_size(const std::string& path) {
  return OrOnException<std::int64_t>(0, [&] { return Size(platform::ToNativePath(path)); });
}
std::int64_t File::get_size(const std::wstring& path) {
  return OrOnException<std::int64_t>(0, [&] { return Size(platform::ToNativePath(path)); });
}

std::string File::get_version(const std::wstring& path) {
  return OrOnException(std::string(), [&] {
    std::uint64_t version = 0;
    if (!platform::ReadFileVersion(platform::ToNativePath(path), &version)) return std::string();
    auto high = static_cast<std::uint32_t>(version >> 32);
    auto low = static_cast<std::uint32_t>(version);
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
           std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
  });
}

bool File::is_requested_version(const std::string& first, const std::string& second) {
  return OrOnException(false, [&] {
    std::vector<int> wanted = VersionPieces(first);
    std::vector<int> given = VersionPieces(second);
    for (std::size_t i = 0; i < wanted.size() && i < given.size(); ++i) {
      if (given[i] < wanted[i]) return false;
    }
    return true;
  });
}

}  // namespace TypesDll
