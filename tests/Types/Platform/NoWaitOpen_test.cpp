// Opening without waiting, over every kind of entry a folder can hold, and
// the whole-file readers and writers built on it. Each call runs under a
// deadline: a named pipe opened the plain way would wait for ever.
#include "Types/Platform/internal/NoWaitOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <optional>
#include <string>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"
#include "support/NonFileEntries.h"
#include "support/SaveForms.h"
#include "support/Scratch.h"

using platform::OpenForReadingNoWait;
using platform::ReadableKind;

namespace {

// What one open gave: the error number (0 when it opened), and for an open
// descriptor whether it is non-blocking and the first bytes read from it.
std::string Describe(const std::string& path, ReadableKind kind) {
  struct stat info {};
  errno = 0;
  const int fd = OpenForReadingNoWait(path, kind, &info);
  if (fd < 0) return "error " + std::to_string(errno);
  std::string text = "open";
  if ((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0) text += " non-blocking";
  if (S_ISREG(info.st_mode)) text += " regular";
  char bytes[16];
  const ssize_t got = ::read(fd, bytes, sizeof bytes);
  text += " read " + (got < 0 ? "error" : std::string(bytes, static_cast<std::size_t>(got)));
  ::close(fd);
  return text;
}

std::string Kind(ReadableKind kind) {
  return kind == ReadableKind::kRegularFile ? "regular file" : "any but folder";
}

}  // namespace

BOOST_AUTO_TEST_CASE(OpensOnlyWhatItAcceptsAndNeverWaits) {
  tessaron_test::ScratchDir dir;
  tessaron_test::WriteFileBytes(dir.File("file"), "abc");
  ::mkdir(dir.File("folder").c_str(), 0700);
  struct Row {
    std::string name;
    std::string regular;  // asked for a regular file
    std::string any;      // asked for anything but a folder
  };
  std::vector<Row> rows = {
      {"file", "open regular read abc", "open regular read abc"},
      {"folder", "error " + std::to_string(EISDIR), "error " + std::to_string(EISDIR)},
      {"missing", "error " + std::to_string(ENOENT), "error " + std::to_string(ENOENT)},
  };
  const std::string refused = "error " + std::to_string(ENXIO);
  for (const std::string& name : tessaron_test::MakeNonFileEntries(dir.path(), "")) {
    // A pipe opens and reads nothing (no writer); a socket cannot be opened
    // at all; the null device opens and reads nothing. None waits.
    const std::string any = name == "socket" ? refused : "open non-blocking read ";
    rows.push_back({name, refused, any});
  }
  for (const Row& row : rows) {
    for (const ReadableKind kind : {ReadableKind::kRegularFile, ReadableKind::kAnyButFolder}) {
      BOOST_TEST_CONTEXT(row.name << ", " << Kind(kind)) {
        const std::optional<std::string> got =
            tessaron_test::RunWithDeadline([&] { return Describe(dir.File(row.name), kind); });
        BOOST_REQUIRE_MESSAGE(got.has_value(), "the open did not return");
        BOOST_TEST(*got == (kind == ReadableKind::kRegularFile ? row.regular : row.any));
      }
    }
  }
  errno = 0;
  BOOST_TEST(OpenForReadingNoWait("") == -1);
  BOOST_TEST(errno == ENOENT);
}

BOOST_AUTO_TEST_CASE(WholeFileReadersNeverWait) {
  // A pipe or a socket cannot be loaded; a device loads as what it gives
  // at once (the null device: nothing), as the null device of Windows does;
  // a file's version needs a regular file.
  tessaron_test::ScratchDir dir;
  for (const std::string& name : tessaron_test::MakeNonFileEntries(dir.path(), "")) {
    BOOST_TEST_CONTEXT(name) {
      const std::wstring path = platform::FromNativePathW(dir.File(name));
      const std::optional<std::string> got = tessaron_test::RunWithDeadline([&] {
        std::string text = "stale";
        const bool loaded = TypesDll::File::load_file(path, text);
        std::uint64_t size = 7;
        const char* cached = TypesDll::File::cached_load(path, size);
        return std::string(loaded ? "loaded " : "not loaded ") + text + "|" +
               (cached != nullptr ? "cached" : "not cached") + " " + std::to_string(size) + "|" +
               TypesDll::File::get_version(path);
      });
      BOOST_REQUIRE_MESSAGE(got.has_value(), "a reader did not return");
      const bool device = name == "null-link" || name == "device";
      BOOST_TEST(*got == (device ? std::string("loaded |not cached 0|")
                                 : std::string("not loaded |not cached 7|")));
    }
  }
}

// Every save and the append: a named pipe that no one reads and a socket
// are refused at once, a device is written in place (the null device takes
// the bytes), and a pipe with a reader gets the bytes.
BOOST_AUTO_TEST_CASE(WholeFileWritersNeverWait) {
  tessaron_test::ScratchDir dir;
  std::vector<tessaron_test::SaveForm> writers = tessaron_test::SaveForms();
  writers.push_back({"append",
                     [](const std::string& path, const std::wstring&) {
                       return TypesDll::File::append_to_file(path, "SAVED");
                     },
                     "SAVED"});
  // Runs every writer on the entry `name` and gives, for each, "false" or
  // "true" with the bytes that `reader` (when given) then reads.
  const auto write_all = [&](const std::string& name, int reader) {
    const std::string path = platform::FromNativePath(dir.File(name));
    const std::wstring wide_path = platform::FromNativePathW(dir.File(name));
    std::string results;
    for (const auto& writer : writers) {
      results += writer.form;
      results += writer.save(path, wide_path) ? ": true" : ": false";
      char bytes[32];
      const ssize_t got = reader < 0 ? 0 : ::read(reader, bytes, sizeof bytes);
      if (got > 0) results += " " + std::string(bytes, static_cast<std::size_t>(got));
      results += "\n";
    }
    return results;
  };
  const auto expected = [&](bool written, bool read) {
    std::string results;
    for (const auto& writer : writers) {
      results += std::string(writer.form) + (written ? ": true" : ": false");
      if (read) results += " " + writer.bytes;
      results += "\n";
    }
    return results;
  };
  for (const std::string& name : tessaron_test::MakeNonFileEntries(dir.path(), "")) {
    BOOST_TEST_CONTEXT(name) {
      const std::optional<std::string> got =
          tessaron_test::RunWithDeadline([&] { return write_all(name, -1); });
      const bool device = name == "null-link" || name == "device";
      BOOST_TEST(got.value_or("a writer did not return") == expected(device, false));
    }
  }
  const std::optional<std::string> got = tessaron_test::RunWithDeadline([&] {
    const int reader = ::open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string results = write_all("pipe", reader);
    ::close(reader);
    return results;
  });
  BOOST_TEST(got.value_or("a writer did not return") == expected(true, true));
}
