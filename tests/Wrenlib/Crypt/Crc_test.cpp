/*
 * Checks the CRC-32 and byte-sum routines of CRC against two references: zlib's crc32_z and a
 * plain sum of unsigned bytes. Seeded random data goes through the memory, string, stream and file
 * routines. The file routines are wrapped as Variants that each return an Outcome, so every size,
 * error path and non-file entry is checked over all five variants in one loop. Error cases pin the
 * exact return codes and what the out-parameters are left holding, and a descriptor count checks
 * that no path leaves a handle open.
 */
#include "Wrenlib/Crypt/Crc.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Types/Platform/PathMapper.h"
#include "support/NonFileEntries.h"
#include "support/Scratch.h"

using Wrenlib::Crypt::CRC;

namespace {

// The same size and seed always give the same bytes, which lets a later check rebuild a file's
// contents instead of keeping them. Each byte is the low byte of one mt19937 output.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// The reference CRC: crc32_z started from 0 gives the standard finished CRC-32, already
// complemented.
uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// Sums bytes as unsigned values, so 0xFF adds 255 and not -1; the total wraps modulo 2^32, as the
// routines' sums do.
uint32_t ByteSum(const std::string& bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += static_cast<unsigned char>(c);
  return sum;
}

// Widens each char to one wchar_t, which keeps the path right only for ASCII.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Counts every entry of /proc/self/fd, including "." and "..", and the descriptor of the listing
// itself. The number is therefore only good for comparing two calls, as in
// EveryHandleIsClosedOnEveryPath.
int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

// The outcome of one file variant: its code, CRC, and (where it has them)
// sum and size.
struct Outcome {
  int code;
  uint32_t crc;
  // Only set by the checksum variants; the CRC-only variants leave it 0.
  uint32_t sum;
  uint64_t size;
};

struct Variant {
  const char* name;
  // Whether the variant reports a sum and a size; when false, those fields of its Outcome mean
  // nothing and the tests skip them.
  bool has_sum;
  std::function<Outcome(const std::string&)> run;
};

// Wraps the five file routines behind one call shape, taking a path and returning an Outcome.
// Three of them give only a CRC; the narrow and wide checksum forms also give a sum and a size.
std::vector<Variant> FileVariants() {
  auto crc_only = [](int (*f)(const char*, uint32_t&)) {
    return [f](const std::string& path) {
      // A start value that no result takes by chance, so a path that never writes crc would show
      // up in the checks.
      uint32_t crc = 0x12345678;
      int code = f(path.c_str(), crc);
      return Outcome{code, crc, 0, 0};
    };
  };
  return {
      {"Win32", false, crc_only(&CRC::FileCrc32Win32)},
      {"Assembly", false, crc_only(&CRC::FileCrc32Assembly)},
      {"Filemap", false, crc_only(&CRC::FileCrc32Filemap)},
      {"narrow checksum", true,
       [](const std::string& path) {
         // Outputs start at 1 so the error tests can see that a failing call does reset crc, sum
         // and size rather than leave them alone.
         Outcome o{0, 1, 1, 1};
         o.code = CRC::FileCrc32AndCheckSumAssembly(path.c_str(), o.crc, o.sum, o.size);
         return o;
       }},
      {"wide checksum", true,
       [](const std::string& path) {
         Outcome o{0, 1, 1, 1};
         o.code = CRC::FileCrc32AndCheckSumAssembly(Wide(path).c_str(), o.crc, o.sum, o.size);
         return o;
       }},
  };
}

}  // namespace

BOOST_AUTO_TEST_CASE(TableIsTheStandardTable) {
  // Compares each of the 256 entries of CRC's lookup table with zlib's, so any CRC difference
  // found later lies in the loop code and not in the table.
  const z_crc_t* zlib_table = get_crc_table();
  for (int i = 0; i < 256; ++i) {
    BOOST_TEST_CONTEXT("entry " << i) { BOOST_TEST(CRC::s_arrdwCrc32Table[i] == zlib_table[i]); }
  }
}

BOOST_AUTO_TEST_CASE(StringCrc) {
  uint32_t crc = 7;
  // "123456789" is the standard CRC-32 check input, and 0xCBF43926 is its well-known result. The
  // start value 7 is overwritten, not continued from.
  BOOST_TEST(CRC::StringCrc32("123456789", crc) == 0);
  BOOST_TEST(crc == 0xCBF43926u);
  // Both an empty string and a null pointer give CRC 0 with return code 0.
  BOOST_TEST(CRC::StringCrc32("", crc) == 0);
  BOOST_TEST(crc == 0u);
  crc = 7;
  BOOST_TEST(CRC::StringCrc32(nullptr, crc) == 0);
  BOOST_TEST(crc == 0u);
}

BOOST_AUTO_TEST_CASE(EverySizeAndAlignmentMatchesZlib) {
  // The bulk of a range runs in 64- and 16-byte steps, the rest byte-wise:
  // every size up to 300 at every offset in a 16-byte window crosses each
  // boundary of those steps.
  const std::string data = RandomBytes(320, 9);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t size = 1; size <= 300; ++size) {
      const std::string piece = data.substr(offset, size);
      uint32_t crc = 0;
      uint32_t sum = 0;
      // Single marks a one-shot call: the CRC starts fresh and is finished within this one call.
      CRC::MemCrc32AndCheckSumAssembly(piece.data(), static_cast<uint32_t>(size), crc, sum,
                                       CRC::Single);
      if (crc != ZlibCrc(piece) || sum != ByteSum(piece)) {
        BOOST_ERROR("offset " << offset << ", size " << size);
      }
    }
  }
}

// Splits one buffer into First, Middle and Last pieces and checks that chaining them gives the
// same CRC and sum as one Single call.
BOOST_AUTO_TEST_CASE(MemoryPiecesEqualOneSingleCall) {
  const std::string data = RandomBytes(100000, 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  uint32_t crc = 0;
  uint32_t sum = 0;
  BOOST_TEST(CRC::MemCrc32AndCheckSumAssembly(bytes, 100000, crc, sum, CRC::Single) == 0);
  BOOST_TEST(crc == ZlibCrc(data));
  BOOST_TEST(sum == ByteSum(data));

  // Cuts at odd places, a one-byte piece among them.
  const std::vector<size_t> cuts = {0, 1, 2, 4097, 4098, 50001, 100000};
  // middles runs from 0 to 4. For example, middles = 2 gives edges {0, 1, 2, 50001, 100000}: a
  // one-byte First piece, the Middles [1,2) and [2,50001), and then Last.
  for (size_t middles = 0; middles + 2 < cuts.size(); ++middles) {
    // Starting at 1 shows that a First piece ignores whatever values come in.
    uint32_t piece_crc = 1;
    uint32_t piece_sum = 1;
    std::vector<size_t> edges = {0};
    for (size_t m = 0; m < middles; ++m) edges.push_back(cuts[m + 1]);
    edges.push_back(cuts[cuts.size() - 2]);
    edges.push_back(100000);
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
      // Skips pieces of zero length, since an empty piece returns 23 rather than 0.
      if (edges[e + 1] == edges[e]) continue;
      // The first piece is First, the piece that ends at the last edge is Last, and everything
      // between is Middle.
      CRC::Type type = e == 0 ? CRC::First : e + 2 == edges.size() ? CRC::Last : CRC::Middle;
      BOOST_TEST(CRC::MemCrc32AndCheckSumAssembly(bytes + edges[e],
                                                  static_cast<uint32_t>(edges[e + 1] - edges[e]),
                                                  piece_crc, piece_sum, type) == 0);
    }
    BOOST_TEST_CONTEXT(middles << " middle pieces") {
      BOOST_TEST(piece_crc == crc);
      BOOST_TEST(piece_sum == sum);
    }
  }

  // No data: 23 and nothing touched.
  uint32_t untouched_crc = 5;
  uint32_t untouched_sum = 6;
  // With zero length, or with a null pointer, the call returns 23 and leaves both crc and sum
  // exactly as they were (5 and 6).
  BOOST_TEST(
      CRC::MemCrc32AndCheckSumAssembly(bytes, 0, untouched_crc, untouched_sum, CRC::Single) == 23);
  BOOST_TEST(CRC::MemCrc32AndCheckSumAssembly(nullptr, 9, untouched_crc, untouched_sum,
                                              CRC::Single) == 23);
  BOOST_TEST(untouched_crc == 5u);
  BOOST_TEST(untouched_sum == 6u);
}

// CalculateCrc32AndCheckSum carries the raw register: the caller starts it at 0xFFFFFFFF and
// complements the result, which then equals zlib's CRC. Two calls split at byte 1234 continue one
// running value.
BOOST_AUTO_TEST_CASE(CalculateContinuesRunningValues) {
  const std::string data = RandomBytes(5000, 2);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  uint32_t crc = 0xFFFFFFFFu;
  uint32_t sum = 0;
  CRC::CalculateCrc32AndCheckSum(bytes, 1234, crc, sum);
  CRC::CalculateCrc32AndCheckSum(bytes + 1234, 5000 - 1234, crc, sum);
  BOOST_TEST(~crc == ZlibCrc(data));
  BOOST_TEST(sum == ByteSum(data));
  // The sum wraps modulo 2^32.
  uint32_t high_sum = 0xFFFFFFF0u;
  uint32_t any_crc = 0;
  CRC::CalculateCrc32AndCheckSum(bytes, 5000, any_crc, high_sum);
  BOOST_TEST(high_sum == 0xFFFFFFF0u + ByteSum(data));

  // A call with zero length resets both crc and sum to 0 rather than leaving them alone.
  CRC::CalculateCrc32AndCheckSum(bytes, 0, crc, sum);
  BOOST_TEST(crc == 0u);
  BOOST_TEST(sum == 0u);
}

BOOST_AUTO_TEST_CASE(EveryFileVariantGivesTheFileCrc) {
  tessaron_test::ScratchDir dir;
  // The sizes are 0 (an empty file), the sizes around a 4096-byte boundary, and one large odd
  // size.
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{100003}}) {
    // The seed equals the size, so the check at the end can rebuild f4097's bytes as
    // RandomBytes(4097, 4097).
    const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
    const std::string path = dir.File("f" + std::to_string(size));
    tessaron_test::WriteFileBytes(path, bytes);
    for (const Variant& variant : FileVariants()) {
      BOOST_TEST_CONTEXT(variant.name << ", " << size << " bytes") {
        Outcome o = variant.run(path);
        BOOST_TEST(o.code == 0);
        BOOST_TEST(o.crc == ZlibCrc(bytes));
        if (variant.has_sum) {
          BOOST_TEST(o.sum == ByteSum(bytes));
          BOOST_TEST(o.size == size);
        }
      }
    }
  }
  // A Windows-form path reaches the same file through the path mapper.
  const std::string native = dir.File("f4097");
  uint32_t crc = 0;
  // FromNativePath gives the Windows form of the scratch path, which the routine has to map back
  // to the same file.
  BOOST_TEST(CRC::FileCrc32Win32(platform::FromNativePath(native).c_str(), crc) == 0);
  BOOST_TEST(crc == ZlibCrc(RandomBytes(4097, 4097)));
}

BOOST_AUTO_TEST_CASE(FileErrorsGiveSystemCodes) {
  tessaron_test::ScratchDir dir;
  const std::string missing = dir.File("missing");
  const std::string no_folder = dir.File("nofolder/missing");
  struct Row {
    std::string path;
    const char* what;
    // Windows system codes: 2 for a missing file, 3 for a missing path, and 5 for access denied.
    int win32;   // Win32, Assembly and Filemap variants
    int narrow;  // narrow checksum variant
    int wide;    // wide checksum variant (C library error numbers when opening fails)
  };
  const Row rows[] = {
      {missing, "missing file", 2, 2, ENOENT},
      {no_folder, "missing folder", 3, 2, ENOENT},
      {dir.path(), "a folder", 5, EACCES, EACCES},
      {"Q:\\unmapped\\drive", "unmapped drive", 3, 2, ENOENT},
  };
  for (const Row& row : rows) {
    for (const Variant& variant : FileVariants()) {
      BOOST_TEST_CONTEXT(variant.name << " on " << row.what) {
        Outcome o = variant.run(row.path);
        if (!variant.has_sum) {
          BOOST_TEST(o.code == row.win32);
          BOOST_TEST(o.crc == 0u);  // the complement of the start value
        } else {
          // The name's first letter tells the narrow checksum variant from the wide one. The
          // narrow form reports 2 even for a missing folder, while the wide form reports errno
          // values.
          BOOST_TEST(o.code == (variant.name[0] == 'n' ? row.narrow : row.wide));
          // On failure the checksum variants leave crc at the uncomplemented start 0xFFFFFFFF, and
          // both sum and size at 0.
          BOOST_TEST(o.crc == 0xFFFFFFFFu);
          BOOST_TEST(o.sum == 0u);
          BOOST_TEST(o.size == 0u);
        }
      }
    }
  }
  uint32_t crc = 42;
  // The stream-based routine returns 50 for a missing file and does not touch crc.
  BOOST_TEST(CRC::FileCrc32Streams(missing.c_str(), crc) == 50);
  BOOST_TEST(crc == 42u);
}

BOOST_AUTO_TEST_CASE(EntriesThatAreNoFilesAreRefusedWithoutWaiting) {
  // A named pipe without a writer would keep a plain open waiting for ever;
  // a socket cannot be opened; a device is no file to checksum (the null
  // device would pass for an empty file). Each is refused at once, as
  // something that is not supported: no variant reads a byte of it.
  tessaron_test::ScratchDir dir;
  for (const std::string& name : tessaron_test::MakeNonFileEntries(dir.path(), "")) {
    for (const Variant& variant : FileVariants()) {
      BOOST_TEST_CONTEXT(variant.name << " on " << name) {
        // The four outcome values are packed into a string, which is the value RunWithDeadline
        // returns. An empty optional means the call did not return before the deadline.
        const std::optional<std::string> outcome = tessaron_test::RunWithDeadline([&] {
          const Outcome o = variant.run(dir.File(name));
          std::ostringstream text;
          text << o.code << " " << o.crc << " " << o.sum << " " << o.size;
          return text.str();
        });
        BOOST_REQUIRE_MESSAGE(outcome.has_value(), "the call did not return");
        std::istringstream text(*outcome);
        Outcome o{};
        text >> o.code >> o.crc >> o.sum >> o.size;
        if (!variant.has_sum) {
          // CRC-only variants refuse with 50; the checksum variants refuse with ENXIO.
          BOOST_TEST(o.code == 50);
          BOOST_TEST(o.crc == 0u);
        } else {
          BOOST_TEST(o.code == ENXIO);
          BOOST_TEST(o.crc == 0xFFFFFFFFu);
          BOOST_TEST(o.sum == 0u);
          BOOST_TEST(o.size == 0u);
        }
      }
    }
  }
}

BOOST_AUTO_TEST_CASE(AFileThatEndsBeforeItsSizeIsReported) {
  // A kernel attribute file measures 4096 bytes and holds a few: its
  // numbers would stand for part of the file only.
  const char* attribute = "/sys/devices/system/cpu/online";
  struct stat info {};
  // The test is skipped when the attribute is missing or reports 64 bytes or less, since such a
  // size does not show the mismatch between reported size and contents.
  if (::stat(attribute, &info) != 0 || info.st_size <= 64) {
    BOOST_TEST_MESSAGE("no kernel attribute file here; not tested");
    return;
  }
  for (const Variant& variant : FileVariants()) {
    if (!variant.has_sum) continue;  // those read to the end, whatever the size
    BOOST_TEST_CONTEXT(variant.name) {
      const Outcome o = variant.run(attribute);
      // Code 38 reports that the file ended before its stated size, instead of giving values for a
      // part of the file.
      BOOST_TEST(o.code == 38);
    }
  }
}

BOOST_AUTO_TEST_CASE(AReadErrorIsReportedNotAPartialCrc) {
  // Reading this process's memory at address 0 fails with an I/O error.
  uint32_t crc = 0;
  // Both reading variants report 1117 rather than a CRC over the bytes read before the error.
  BOOST_TEST(CRC::FileCrc32Win32("/proc/self/mem", crc) == 1117);
  BOOST_TEST(CRC::FileCrc32Assembly("/proc/self/mem", crc) == 1117);
}

BOOST_AUTO_TEST_CASE(MappedViewsOverTenMiBEqualTheReadVariant) {
  tessaron_test::ScratchDir dir;
  // 0xA00000 is 10 MiB, so this file needs two full mapped views plus a third of 12345 bytes. The
  // mapped CRC must equal the read CRC and zlib's.
  const std::string bytes = RandomBytes(2 * 0xA00000 + 12345, 3);
  const std::string path = dir.File("big");
  tessaron_test::WriteFileBytes(path, bytes);
  uint32_t mapped = 0;
  uint32_t read = 1;
  BOOST_TEST(CRC::FileCrc32Filemap(path.c_str(), mapped) == 0);
  BOOST_TEST(CRC::FileCrc32Win32(path.c_str(), read) == 0);
  BOOST_TEST(mapped == read);
  BOOST_TEST(mapped == ZlibCrc(bytes));
}

BOOST_AUTO_TEST_CASE(StreamLeavesOutAShortLastBlock) {
  tessaron_test::ScratchDir dir;
  const std::string bytes = RandomBytes(2 * 4096 + 100, 4);
  const std::string path = dir.File("s");
  tessaron_test::WriteFileBytes(path, bytes);
  struct Row {
    uint64_t size;
    size_t counted;  // bytes that enter the values
  };
  for (const Row& row :
       {Row{3 * 4096, 2 * 4096}, Row{bytes.size(), bytes.size()}, Row{5000, 5000}, Row{0, 0}}) {
    FILE* stream = std::fopen(path.c_str(), "rb");
    BOOST_REQUIRE(stream != nullptr);
    uint32_t crc = 0;
    // Starting sum at 9 shows that the routine replaces the sum rather than adding to it.
    uint32_t sum = 9;
    BOOST_TEST(CRC::StreamCrc32AndCheckSumAssembly(stream, row.size, crc, sum) == 0);
    std::fclose(stream);
    BOOST_TEST_CONTEXT("size " << row.size) {
      BOOST_TEST(crc == ZlibCrc(bytes.substr(0, row.counted)));
      BOOST_TEST(sum == ByteSum(bytes.substr(0, row.counted)));
    }
  }
  uint32_t crc = 1;
  uint32_t sum = 1;
  // A null stream returns 0 and sets both values to 0.
  BOOST_TEST(CRC::StreamCrc32AndCheckSumAssembly(nullptr, 10, crc, sum) == 0);
  BOOST_TEST(crc == 0u);
  BOOST_TEST(sum == 0u);
}

BOOST_AUTO_TEST_CASE(EveryHandleIsClosedOnEveryPath) {
  tessaron_test::ScratchDir dir;
  const std::string file = dir.File("h");
  tessaron_test::WriteFileBytes(file, RandomBytes(9000, 5));
  const std::string empty = dir.File("empty");
  tessaron_test::WriteFileBytes(empty, "");
  const int before = OpenDescriptors();
  // Three rounds over a normal file, an empty file, a folder, a missing file and a file whose read
  // fails cover the success, empty, refusal and read-error paths of every variant; the descriptor
  // count must match the count taken before.
  for (int round = 0; round < 3; ++round) {
    for (const std::string& path :
         {file, empty, dir.path(), dir.File("missing"), std::string("/proc/self/mem")}) {
      for (const Variant& variant : FileVariants()) variant.run(path);
    }
  }
  BOOST_TEST(OpenDescriptors() == before);
}
