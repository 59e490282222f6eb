#include "Wrenlib/Net/Compress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Types/Platform/PathMapper.h"
#include "Wrenlib/Net/internal/CompressModule.h"
#include "support/PeerProcess.h"
#include "support/Scratch.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace Zlib = Wrenlib::Compress::Zlib;

// Loads the module from where the build put it; the test program's own
// folder does not hold it.
struct BuiltModule {
  BuiltModule() { Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR); }
  ~BuiltModule() { Wrenlib::Compress::SetModuleFolder(""); }
};

// A pointer no operation may have written.
unsigned char* Untouched() {
  static unsigned char sentinel;
  return &sentinel;
}

Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// Compress through the module, into a vector.
Bytes Compressed(const Bytes& data) {
  unsigned char* out = nullptr;
  const uint32_t size = Zlib::Compress(data.data(), static_cast<uint32_t>(data.size()), out);
  BOOST_TEST_REQUIRE(size > 4u);
  Bytes result(out, out + size);
  delete[] out;
  return result;
}

// One entry of a test archive.
struct Entry {
  std::string name;
  std::string data;
  int method;  // 0 stored, Z_DEFLATED
};

// Writes an archive with minizip's zip API (never encrypted).
void WriteZip(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  BOOST_TEST_REQUIRE(zip != nullptr);
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    BOOST_TEST_REQUIRE(zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, e.method, Z_DEFAULT_COMPRESSION) == ZIP_OK);
    if (!e.data.empty()) {
      BOOST_TEST_REQUIRE(
          zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK);
    }
    BOOST_TEST_REQUIRE(zipCloseFileInZip(zip) == ZIP_OK);
  }
  BOOST_TEST_REQUIRE(zipClose(zip, nullptr) == ZIP_OK);
}

void PutLe(std::string* bytes, std::size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}
void PutLe32(std::string* bytes, std::size_t at, uint32_t value) { PutLe(bytes, at, value, 4); }
uint64_t Le(const std::string& bytes, std::size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Where central header `index` of `zip` starts (an archive whose end record
// holds the directory's offset).
std::size_t CentralHeader(const std::string& zip, int index) {
  const std::size_t end = zip.rfind("PK\x05\x06");
  BOOST_TEST_REQUIRE(end != std::string::npos);
  std::size_t at = static_cast<std::size_t>(Le(zip, end + 16, 4));
  for (int i = 0; i < index; ++i)
    at += 46 + Le(zip, at + 28, 2) + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  BOOST_TEST_REQUIRE(zip.compare(at, 4, "PK\x01\x02") == 0);
  return at;
}
// Where the zip64 field of central header `index` starts: the first of its
// extra fields.
std::size_t Zip64Field(const std::string& zip, int index) {
  const std::size_t header = CentralHeader(zip, index);
  const std::size_t field = header + 46 + Le(zip, header + 28, 2);
  BOOST_TEST_REQUIRE(Le(zip, field, 2) == 1u);
  return field;
}

// Archive corruptions, one fault each.
std::string FlipByteOf(std::string zip, const std::string& data) {
  const std::size_t at = zip.find(data);
  BOOST_TEST_REQUIRE(at != std::string::npos);
  zip[at + data.size() / 2] ^= 0x20;
  return zip;
}
std::string FlipAt(std::string zip, std::size_t at) {
  zip[at] ^= 0x20;
  return zip;
}
std::string Cut(std::string zip, std::size_t size) {
  zip.resize(size);
  return zip;
}
// Records a far larger size for the (stored) first entry, in its local and
// its central header alike, so the archive stays coherent but the entry
// holds fewer bytes than it claims.
std::string Lengthen(std::string zip, uint32_t size) {
  const std::size_t local = zip.find("PK\x03\x04");
  const std::size_t central = zip.find("PK\x01\x02");
  BOOST_TEST_REQUIRE(local != std::string::npos);
  BOOST_TEST_REQUIRE(central != std::string::npos);
  PutLe32(&zip, local + 22, size);
  PutLe32(&zip, central + 24, size);
  return zip;
}

// Entry `index`'s CRC in the central directory, changed.
std::string CentralCrcChanged(std::string zip, int index) {
  const std::size_t crc = CentralHeader(zip, index) + 16;
  PutLe32(&zip, crc, static_cast<uint32_t>(Le(zip, crc, 4)) ^ 1u);
  return zip;
}
// Entry `index`'s zip64 sizes (uncompressed and compressed) grown by `more`.
std::string Zip64SizesGrown(std::string zip, int index, uint64_t more, bool both) {
  const std::size_t field = Zip64Field(zip, index);
  for (int i = 0; i < (both ? 2 : 1); ++i) {
    const std::size_t value = field + 4 + 8 * i;
    PutLe(&zip, value, Le(zip, value, 8) + more, 8);
  }
  return zip;
}
// Entry `index`'s zip64 compressed size made `less` bytes smaller: the
// entry's stream then needs more than it records.
std::string Zip64CompressedShrunk(std::string zip, int index, uint64_t less) {
  const std::size_t value = Zip64Field(zip, index) + 4 + 8;
  PutLe(&zip, value, Le(zip, value, 8) - less, 8);
  return zip;
}
// Entry `index`'s zip64 field given another length or id.
std::string Zip64FieldLength(std::string zip, int index, uint16_t length) {
  PutLe(&zip, Zip64Field(zip, index) + 2, length, 2);
  return zip;
}
std::string Zip64FieldId(std::string zip, int index, uint16_t id) {
  PutLe(&zip, Zip64Field(zip, index), id, 2);
  return zip;
}
// Where entry `index`'s local header offset lies: in the central header, or
// in its zip64 field after the sizes the header marks.
std::size_t LocalOffsetField(const std::string& zip, int index, bool* wide) {
  const std::size_t header = CentralHeader(zip, index);
  *wide = Le(zip, header + 42, 4) == 0xFFFFFFFF;
  if (!*wide) return header + 42;
  const int sizes =
      (Le(zip, header + 20, 4) == 0xFFFFFFFF) + (Le(zip, header + 24, 4) == 0xFFFFFFFF);
  return Zip64Field(zip, index) + 4 + 8 * sizes;
}
std::size_t LocalHeader(const std::string& zip, int index) {
  bool wide = false;
  const std::size_t field = LocalOffsetField(zip, index, &wide);
  const std::size_t at = static_cast<std::size_t>(Le(zip, field, wide ? 8 : 4));
  BOOST_TEST_REQUIRE(zip.compare(at, 4, "PK\x03\x04") == 0);
  return at;
}
// Entry `index`'s local header offset, which its zip64 field holds, set to
// `offset`.
std::string Zip64OffsetSet(std::string zip, int index, uint64_t offset) {
  bool wide = false;
  const std::size_t field = LocalOffsetField(zip, index, &wide);
  BOOST_TEST_REQUIRE(wide);
  PutLe(&zip, field, offset, 8);
  return zip;
}
// Entry `index`'s local header given `value` in the field of `size` bytes
// at `at`: 14 the CRC, 18 the compressed size, 26 the name's length, 28
// the extra field's.
std::string LocalFieldSet(std::string zip, int index, std::size_t at, uint64_t value, int size) {
  PutLe(&zip, LocalHeader(zip, index) + at, value, size);
  return zip;
}

// Central header `index`'s signature broken.
std::string CentralHeaderBroken(std::string zip, int index) {
  zip[CentralHeader(zip, index) + 3] = 9;
  return zip;
}

// Writes the archives of tests/support/zip_fixtures.py (Python's zipfile, in
// the forms writers produce) into `dir`.
void WritePythonArchives(const tessaron_test::ScratchDir& dir) {
  const std::string script = std::string(TESSARON_SOURCE_DIR) + "/tests/support/zip_fixtures.py";
  const std::string output = dir.File("zip_fixtures.out");
  const pid_t pid = tessaron_test::StartPeer({"/usr/bin/python3", script, dir.path()}, output);
  BOOST_TEST_REQUIRE(pid > 0);
  int status = 0;
  BOOST_TEST_REQUIRE(::waitpid(pid, &status, 0) == pid);
  BOOST_REQUIRE_MESSAGE(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                        "zip_fixtures.py failed: " << tessaron_test::ReadFileBytes(output));
}

// The archives of zip_fixtures.py, written once for this test program, as
// writing them takes seconds; tests write their damaged copies beside them
// under names of their own.
const tessaron_test::ScratchDir& PythonArchives() {
  static const tessaron_test::ScratchDir dir;
  static const bool written = (WritePythonArchives(dir), true);
  static_cast<void>(written);
  return dir;
}

// An archive's end record without entries, followed by `comment`; `entries`
// is written into both entry counts.
std::string EndRecord(const std::string& comment, uint16_t entries = 0) {
  std::string record("PK\x05\x06", 4);
  record += std::string(4, '\0');
  for (int i = 0; i < 2; ++i) {
    record.push_back(static_cast<char>(entries & 0xFF));
    record.push_back(static_cast<char>(entries >> 8));
  }
  record += std::string(8, '\0');
  record.push_back(static_cast<char>(comment.size() & 0xFF));
  record.push_back(static_cast<char>(comment.size() >> 8));
  return record + comment;
}

// The Windows form of a native path, as callers pass it.
std::string WindowsPath(const std::string& native) { return platform::FromNativePath(native); }

// An archive in `dir` and the zip check's verdict on it.
struct ArchiveRow {
  const char* file;
  std::string bytes;  // written first when not empty
  bool valid;
};
template <std::size_t N>
void ExpectVerdicts(const tessaron_test::ScratchDir& dir, const ArchiveRow (&rows)[N]) {
  for (const ArchiveRow& row : rows) {
    BOOST_TEST_CONTEXT(row.file) {
      if (!row.bytes.empty()) tessaron_test::WriteFileBytes(dir.File(row.file), row.bytes);
      BOOST_TEST(Zlib::TestZipFile(WindowsPath(dir.File(row.file)), 0) == row.valid);
    }
  }
}

}  // namespace

BOOST_AUTO_TEST_SUITE(Buffers, *boost::unit_test::fixture<BuiltModule>())

BOOST_AUTO_TEST_CASE(LengthHeaderThenZlibStreamAtTheDefaultLevel) {
  const Bytes zeros(1000, 0);
  const Bytes buffer = Compressed(zeros);
  BOOST_TEST((Bytes(buffer.begin(), buffer.begin() + 4) == Bytes{0xE8, 0x03, 0x00, 0x00}),
             boost::test_tools::per_element());
  // The stream is the one zlib's own compress gives.
  Bytes reference(compressBound(1000));
  uLongf size = reference.size();
  BOOST_TEST_REQUIRE(compress(reference.data(), &size, zeros.data(), zeros.size()) == Z_OK);
  reference.resize(size);
  BOOST_TEST((Bytes(buffer.begin() + 4, buffer.end()) == reference));

  unsigned char* out = nullptr;
  BOOST_TEST(Zlib::Decompress(buffer.data(), static_cast<uint32_t>(buffer.size()), out) == 1000u);
  BOOST_TEST_REQUIRE(out != nullptr);
  BOOST_TEST((Bytes(out, out + 1000) == zeros));
  delete[] out;
}

BOOST_AUTO_TEST_CASE(RoundTripsAnyBytes) {
  const Bytes inputs[] = {Bytes{42}, RandomBytes(1000, 1), RandomBytes(300000, 2),
                          Bytes(1 << 20, 'x')};
  for (const Bytes& input : inputs) {
    BOOST_TEST_CONTEXT("size " << input.size()) {
      const Bytes buffer = Compressed(input);
      unsigned char* out = nullptr;
      const uint32_t size =
          Zlib::Decompress(buffer.data(), static_cast<uint32_t>(buffer.size()), out);
      BOOST_TEST_REQUIRE(size == input.size());
      BOOST_TEST((Bytes(out, out + size) == input));
      delete[] out;
    }
  }
}

BOOST_AUTO_TEST_CASE(RefusedBuffersGiveZeroAndANullPointer) {
  const Bytes good = Compressed(Bytes(1000, 0));
  auto with_header = [&](uint32_t length) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(length >> (8 * i));
    return b;
  };
  struct Row {
    const char* fault;
    Bytes buffer;
  };
  const Row rows[] = {
      {"header short of the stream", with_header(999)},
      {"header beyond the stream", with_header(1001)},
      {"header of 0", with_header(0)},
      // Beyond what the stream could expand to: refused before allocating.
      {"header of 4 GiB", with_header(0xFFFFFFFF)},
      {"stream cut", Bytes(good.begin(), good.end() - 3)},
      {"header alone", Bytes(good.begin(), good.begin() + 4)},
      {"no zlib stream", Bytes{0xE8, 0x03, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.fault) {
      unsigned char* out = Untouched();
      BOOST_TEST(
          Zlib::Decompress(row.buffer.data(), static_cast<uint32_t>(row.buffer.size()), out) == 0u);
      BOOST_TEST(out == nullptr);
    }
  }
}

BOOST_AUTO_TEST_CASE(EmptyOrNullInputLeavesTheOutPointer) {
  const unsigned char bytes[4] = {1, 0, 0, 0};
  unsigned char* out = Untouched();
  BOOST_TEST(Zlib::Compress(bytes, 0, out) == 0u);
  BOOST_TEST(Zlib::Compress(nullptr, 4, out) == 0u);
  BOOST_TEST(Zlib::Decompress(bytes, 0, out) == 0u);
  BOOST_TEST(Zlib::Decompress(nullptr, 4, out) == 0u);
  // Shorter than the length header.
  for (uint32_t length = 1; length <= 3; ++length)
    BOOST_TEST(Zlib::Decompress(bytes, length, out) == 0u);
  BOOST_TEST(out == Untouched());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_CASE(ModuleIsLoadedOnFirstUseAndAgainAfterAFailure) {
  tessaron_test::ScratchDir empty;
  Wrenlib::Compress::SetModuleFolder(empty.path());
  const unsigned char data[3] = {1, 2, 3};
  unsigned char* out = Untouched();
  BOOST_TEST(Zlib::Compress(data, 3, out) == 0u);
  BOOST_TEST(Zlib::Decompress(data, 3, out) == 0u);
  BOOST_TEST(out == Untouched());
  BOOST_TEST(!Zlib::TestZipFile(WindowsPath(empty.File("none.zip")), 0));
  BOOST_TEST(!Wrenlib::Compress::ModuleLoaded());

  // The module appears: the next operation loads it.
  Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR);
  BOOST_TEST(!Wrenlib::Compress::ModuleLoaded());
  const uint32_t size = Zlib::Compress(data, 3, out);
  BOOST_TEST(size > 4u);
  BOOST_TEST(Wrenlib::Compress::ModuleLoaded());
  delete[] out;

  // Every entry point is found by name in the module.
  const Wrenlib::Compress::ModuleEntries m = Wrenlib::Compress::LoadModule();
  const void* entries[] = {reinterpret_cast<void*>(m.compress),
                           reinterpret_cast<void*>(m.uncompress),
                           reinterpret_cast<void*>(m.compressBound),
                           m.zipOpen,
                           m.zipClose,
                           m.zipOpenNewFileInZip,
                           m.zipWriteInFileInZip,
                           m.zipCloseFileInZip,
                           reinterpret_cast<void*>(m.unzOpen),
                           reinterpret_cast<void*>(m.unzOpen2_64),
                           reinterpret_cast<void*>(m.unzClose),
                           reinterpret_cast<void*>(m.unzGoToFirstFile),
                           reinterpret_cast<void*>(m.unzGoToNextFile),
                           m.unzLocateFile,
                           reinterpret_cast<void*>(m.unzGetCurrentFileInfo),
                           reinterpret_cast<void*>(m.unzOpenCurrentFile2),
                           reinterpret_cast<void*>(m.unzCloseCurrentFile),
                           reinterpret_cast<void*>(m.unzReadCurrentFile),
                           m.unzGetGlobalComment,
                           reinterpret_cast<void*>(m.unzGetGlobalInfo),
                           reinterpret_cast<void*>(m.unzGetCurrentFileZStreamPos64),
                           reinterpret_cast<void*>(m.unzGetOffset64),
                           reinterpret_cast<void*>(m.crc32),
                           reinterpret_cast<void*>(m.inflateInit2_),
                           reinterpret_cast<void*>(m.inflate),
                           reinterpret_cast<void*>(m.inflateEnd)};
  for (std::size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i)
    BOOST_TEST_CONTEXT("entry " << i) { BOOST_TEST(entries[i] != nullptr); }
  Wrenlib::Compress::SetModuleFolder("");
}

BOOST_AUTO_TEST_CASE(MissingEntryPointsFailAndLeaveTheOutPointer) {
  // A module with "compressBound" alone.
  Wrenlib::Compress::SetModuleFolder(PARTIAL_COMPRESS_MODULE_DIR);
  tessaron_test::ScratchDir dir;
  WriteZip(dir.File("a.zip"), {{"a.txt", "text", Z_DEFLATED}});
  const Bytes data(100, 7);
  unsigned char* out = Untouched();
  BOOST_TEST(Zlib::Compress(data.data(), 100, out) == 0u);
  BOOST_TEST(Zlib::Decompress(data.data(), 100, out) == 0u);
  BOOST_TEST(out == Untouched());
  BOOST_TEST(!Zlib::TestZipFile(WindowsPath(dir.File("a.zip")), 0));
  BOOST_TEST(Wrenlib::Compress::ModuleLoaded());
  Wrenlib::Compress::SetModuleFolder("");
}

BOOST_AUTO_TEST_CASE(ModuleIsLookedForBesideTheCode) {
  char link[4096];
  const ssize_t size = ::readlink("/proc/self/exe", link, sizeof link);
  BOOST_TEST_REQUIRE(size > 0);
  const std::string program(link, static_cast<std::size_t>(size));
  // This program holds the library's code itself; the module lies in a
  // folder of its own beside it, never in the code's folder.
  const std::string folder = program.substr(0, program.rfind('/'));
  BOOST_TEST(Wrenlib::Compress::CodeFolder() == folder);
  BOOST_TEST(Wrenlib::Compress::DefaultModuleFolder() == folder + "/tessaron");
}

BOOST_AUTO_TEST_SUITE(ZipArchives, *boost::unit_test::fixture<BuiltModule>())

BOOST_AUTO_TEST_CASE(ArchivesAreCheckedEntryByEntry) {
  tessaron_test::ScratchDir dir;
  const std::string stored = "stored entry text that is long enough to flip";
  // Larger than the pieces entries are read in, and not a multiple of them.
  const std::string big(200001, 'b');
  WriteZip(dir.File("valid.zip"), {{"s.txt", stored, 0},
                                   {"d.bin", big, Z_DEFLATED},
                                   {"empty.txt", "", Z_DEFLATED},
                                   {"folder/", "", 0}});
  WriteZip(dir.File("empty.zip"), {});
  const std::string valid = tessaron_test::ReadFileBytes(dir.File("valid.zip"));

  const ArchiveRow rows[] = {
      {"valid.zip", "", true},
      {"empty.zip", "", true},
      {"flipped.zip", FlipByteOf(valid, stored), false},
      {"cut.zip", Cut(valid, valid.size() / 2), false},
      {"cut-end.zip", Cut(valid, valid.size() - 12), false},
      {"lengthened.zip", Lengthen(valid, 0xFFFFFF00u), false},
      // Archives without entries are their end record alone.
      {"empty-comment.zip", EndRecord("a comment"), true},
      {"empty-claiming-entries.zip", EndRecord("", 1), false},
      {"empty-with-trailing-bytes.zip", EndRecord("") + "x", false},
      {"text.zip", "no archive at all\n", false},
      {"missing.zip", "", false},
  };
  ExpectVerdicts(dir, rows);
  // A drive that maps nowhere names no file.
  BOOST_TEST(!Zlib::TestZipFile("Q:\\valid.zip", 0));
}

// Archives as other writers make them: zip64 records where minizip reads
// only some (it misses the zip64 sizes of central headers), data
// descriptors, and as many entries as the end record counts, or more.
BOOST_AUTO_TEST_CASE(ArchivesOfOtherWritersAreCheckedEntryByEntry) {
  const tessaron_test::ScratchDir& dir = PythonArchives();
  auto read = [&](const char* name) { return tessaron_test::ReadFileBytes(dir.File(name)); };
  // Three deflated entries, the last 380,000 bytes long from some 115,000.
  const std::string central = read("central-zip64.zip");
  // A deflated entry, then a stored one of 100,000 bytes.
  const std::string stored = read("central-zip64-stored.zip");
  const std::string entries = read("65535-entries.zip");
  constexpr uint64_t k4GiB = uint64_t{1} << 32;

  const ArchiveRow rows[] = {
      // The sizes only in the central directory's zip64 fields, data
      // descriptors, a zip64 end record.
      {"central-zip64.zip", "", true},
      {"central-zip64-stored.zip", "", true},
      // A run of zeros whose last match is still to be copied when its
      // compressed data is all read.
      {"central-zip64-run.zip", "", true},
      // zip64 sizes in the local and the central headers.
      {"zip64-headers.zip", "", true},
      {"local-zip64.zip", "", true},
      {"data-descriptors.zip", "", true},
      {"data-descriptors-zip64.zip", "", true},
      // The most the end record counts, and the count in the zip64 end
      // record.
      {"65535-entries.zip", "", true},
      {"65536-entries.zip", "", true},
      {"empty.zip", "", true},
      // Damage where only the zip64 sizes tell the entry's extent.
      {"central-crc.zip", CentralCrcChanged(central, 0), false},
      {"central-deflated-flipped.zip", FlipAt(central, central.size() / 2), false},
      {"central-stored-flipped.zip", FlipAt(stored, stored.size() / 2), false},
      {"central-longer-by-1.zip", Zip64SizesGrown(central, 0, 1, false), false},
      {"central-compressed-short.zip", Zip64CompressedShrunk(central, 0, 10), false},
      {"central-stored-beyond-the-file.zip", Zip64SizesGrown(stored, 1, k4GiB, true), false},
      {"central-zip64-field-short.zip", Zip64FieldLength(central, 0, 8), false},
      {"central-zip64-field-overruns.zip", Zip64FieldLength(central, 0, 17), false},
      {"central-zip64-field-missing.zip", Zip64FieldId(central, 0, 0x9999), false},
      {"central-cut.zip", Cut(central, central.size() / 2), false},
      // The walk ends early, one short of the count.
      {"65535-entries-last-broken.zip", CentralHeaderBroken(entries, 65534), false},
  };
  ExpectVerdicts(dir, rows);
}

// Entries whose local header offset only their zip64 field holds (every
// entry 4 GiB or more into an archive, and those of writers that give
// offsets so), and entries whose central header gives zip64 sizes while
// their local header gives the same sizes in 32 bits. minizip misses both:
// the zip check finds and checks their local header itself.
BOOST_AUTO_TEST_CASE(EntriesAreReadFromTheLocalHeaderTheirZip64FieldNames) {
  const tessaron_test::ScratchDir& dir = PythonArchives();
  auto read = [&](const char* name) { return tessaron_test::ReadFileBytes(dir.File(name)); };
  // a.txt and c.txt deflated, b.bin stored; every size and offset in zip64
  // fields, the sizes in 32 bits in the local headers.
  const std::string offsets = read("zip64-offsets.zip");
  // Sizes in zip64 fields, offsets in 32 bits.
  const std::string sizes = read("central-zip64-local-32.zip");
  // One deflated entry, zip64 sizes in its central header, no zip64 end
  // record.
  const std::string no_end = read("central-zip64-no-end.zip");
  const uint64_t size = offsets.size();

  const ArchiveRow rows[] = {
      {"zip64-offsets.zip", "", true},
      {"zip64-offsets-stream.zip", "", true},
      {"zip64-offset-only.zip", "", true},
      {"central-zip64-local-32.zip", "", true},
      // Bytes put before an archive without moving its offsets: minizip
      // finds its records by how far they are off, and the entry's data,
      // whose CRC the check takes itself. (With a zip64 end record minizip
      // finds no first entry, which counts as an archive without entries.)
      {"prefixed-central-zip64.zip", "stub" + no_end, true},
      {"prefixed-central-zip64-flipped.zip", "stub" + FlipAt(no_end, LocalHeader(no_end, 0) + 60),
       false},
      // Damage the local header shows.
      {"offset-past-the-end.zip", Zip64OffsetSet(offsets, 1, size + 100), false},
      {"offset-far-past-the-end.zip", Zip64OffsetSet(offsets, 1, ~uint64_t{0} - 10), false},
      {"offset-short-of-a-header.zip", Zip64OffsetSet(offsets, 2, size - 29), false},
      {"offset-not-at-a-local-header.zip", Zip64OffsetSet(offsets, 1, LocalHeader(offsets, 1) + 1),
       false},
      {"offset-at-the-central-directory.zip", Zip64OffsetSet(offsets, 1, CentralHeader(offsets, 0)),
       false},
      // The same method and name length, another CRC.
      {"offset-at-another-entry.zip", Zip64OffsetSet(offsets, 2, LocalHeader(offsets, 0)), false},
      {"local-name-past-the-file.zip", LocalFieldSet(offsets, 2, 26, 0xFFFF, 2), false},
      {"local-extra-past-the-file.zip", LocalFieldSet(offsets, 2, 28, 0xFFFF, 2), false},
      {"local-crc-differs.zip", LocalFieldSet(sizes, 0, 14, 0x12345678, 4), false},
      {"local-size-differs.zip", LocalFieldSet(sizes, 1, 18, 4001, 4), false},
      {"local-signature-broken.zip", LocalFieldSet(offsets, 1, 0, 0x04034B51, 4), false},
      {"zip64-offsets-flipped.zip", FlipAt(offsets, LocalHeader(offsets, 1) + 100), false},
      {"zip64-offset-field-short.zip", Zip64FieldLength(offsets, 0, 16), false},
  };
  ExpectVerdicts(dir, rows);

  // 4 GiB of hole, then the archive: where the file system holds the hole.
  const std::string beyond = dir.File("beyond-4gib.zip");
  if (::access(beyond.c_str(), F_OK) != 0) {
    BOOST_TEST_MESSAGE("no archive beyond 4 GiB: the file system holds no hole");
    return;
  }
  BOOST_TEST(Zlib::TestZipFile(WindowsPath(beyond), 0));
  // A byte of the first entry's deflated data changed.
  const int fd = ::open(beyond.c_str(), O_RDWR | O_CLOEXEC);
  BOOST_TEST_REQUIRE(fd >= 0);
  const off_t at = (off_t{1} << 32) + 200;
  unsigned char byte = 0;
  BOOST_TEST_REQUIRE(::pread(fd, &byte, 1, at) == 1);
  byte ^= 0x20;
  BOOST_TEST_REQUIRE(::pwrite(fd, &byte, 1, at) == 1);
  ::close(fd);
  BOOST_TEST(!Zlib::TestZipFile(WindowsPath(beyond), 0));
}

BOOST_AUTO_TEST_CASE(LockedArchiveIsWaitedForThenTestedAnyway) {
  tessaron_test::ScratchDir dir;
  WriteZip(dir.File("a.zip"), {{"a.txt", "text", Z_DEFLATED}});
  const std::string path = WindowsPath(dir.File("a.zip"));
  const int holder = ::open(dir.File("a.zip").c_str(), O_RDONLY | O_CLOEXEC);
  BOOST_TEST_REQUIRE(holder >= 0);
  BOOST_TEST_REQUIRE(::flock(holder, LOCK_EX) == 0);

  // A wait of 0 tries once.
  auto start = std::chrono::steady_clock::now();
  BOOST_TEST(Zlib::TestZipFile(path, 0));
  BOOST_TEST((std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900)));

  // A wait of 1 tries for a whole second.
  start = std::chrono::steady_clock::now();
  BOOST_TEST(Zlib::TestZipFile(path, 1));
  BOOST_TEST((std::chrono::steady_clock::now() - start >= std::chrono::seconds(1)));

  // The lock freed during the wait ends it.
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::flock(holder, LOCK_UN);
  });
  start = std::chrono::steady_clock::now();
  BOOST_TEST(Zlib::TestZipFile(path, 30));
  BOOST_TEST((std::chrono::steady_clock::now() - start < std::chrono::seconds(10)));
  release.join();
  ::close(holder);
}

BOOST_AUTO_TEST_SUITE_END()
