#include "Types/Base/MemBuffer.h"

#include <boost/test/unit_test.hpp>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

using TypesDll::MEMBuffer;

// The buffer keeps its bytes in an array from new[]; recording the sizes of
// array allocations shows its growth from outside.
namespace {
constexpr int kMaxRecorded = 16;
std::size_t g_array_sizes[kMaxRecorded];
int g_array_count = -1;  // -1: nobody is watching
}  // namespace

void* operator new[](std::size_t size) {
  if (g_array_count >= 0 && g_array_count < kMaxRecorded) g_array_sizes[g_array_count++] = size;
  return ::operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete[](void* bytes) noexcept { ::operator delete(bytes); }
void operator delete[](void* bytes, std::size_t) noexcept { ::operator delete(bytes); }
void operator delete[](void* bytes, const std::nothrow_t& tag) noexcept {
  ::operator delete(bytes, tag);
}

namespace {

using Bytes = std::vector<unsigned char>;
using Sizes = std::vector<std::size_t>;

// The sizes of the arrays allocated since the last call (or since it was
// made).
class ArrayAllocations {
 public:
  ArrayAllocations() { g_array_count = 0; }
  ~ArrayAllocations() { g_array_count = -1; }
  Sizes Take() {
    Sizes sizes(g_array_sizes, g_array_sizes + g_array_count);
    g_array_count = 0;
    return sizes;
  }
};

// The bytes left to read, taken one plain byte at a time; the read position
// ends at the write end.
Bytes Rest(const MEMBuffer& buffer) {
  Bytes bytes;
  uint8_t byte = 0;
  while (buffer.get(byte)) bytes.push_back(byte);
  return bytes;
}

Bytes Tail(const Bytes& bytes, std::size_t from) {
  return Bytes(bytes.begin() + from, bytes.end());
}

MEMBuffer FromBytes(const Bytes& bytes) {
  MEMBuffer buffer;
  buffer.setBuffer(bytes.data(), bytes.size());
  return buffer;
}

// A record stream of every form, and helpers that damage it.
Bytes SampleRecords() {
  MEMBuffer buffer;
  const char blob[3] = {'x', 'y', 'z'};
  buffer.add(blob, sizeof blob);
  buffer.add(std::string("name"));
  buffer.add(int32_t{-7});
  buffer.add(2.5);
  buffer.add(true);
  return Rest(buffer);
}

// Reads the sample back; gives how many records came out right.
int ReadSample(const MEMBuffer& buffer) {
  char blob[3] = {};
  std::string text;
  int32_t number = 0;
  double real = 0;
  bool flag = false;
  if (!buffer.get(blob, 3) || std::string(blob, 3) != "xyz") return 0;
  if (!buffer.get(text) || text != "name") return 1;
  if (!buffer.get(number) || number != -7) return 2;
  if (!buffer.get(real) || real != 2.5) return 3;
  if (!buffer.get(flag) || !flag) return 4;
  return 5;
}

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

Bytes Flip(Bytes bytes, std::size_t at, unsigned char mask) {
  bytes.at(at) ^= mask;
  return bytes;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(MemBuffer)

BOOST_AUTO_TEST_CASE(NewBufferIsEmpty) {
  MEMBuffer buffer;
  int32_t value = 1;
  std::string text = "keep";
  BOOST_TEST(!buffer.get(value));
  BOOST_TEST(!buffer.get(text));
  BOOST_TEST(!buffer.get(nullptr, 0));
  BOOST_TEST(text == "keep");
  BOOST_TEST(Rest(buffer).empty());
}

BOOST_AUTO_TEST_CASE(RecordFormsByteForByte) {
  MEMBuffer buffer;
  const unsigned char blob[2] = {0xAA, 0xBB};
  buffer.add(blob, sizeof blob);
  buffer.add(std::string("hi"));
  buffer.add(uint16_t{0x0102});
  buffer.add(true);
  const Bytes expected = {
      2,    0,    0, 0, 0,   0,   0, 0, 0xAA, 0xBB,  // 64-bit count, then the bytes
      2,    0,    0, 0, 'h', 'i',                    // 32-bit count, then the bytes
      0x02, 0x01,                                    // the value's bytes
      1,
  };
  BOOST_TEST(Rest(buffer) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(GrowthRule) {
  ArrayAllocations allocations;
  MEMBuffer buffer;
  Bytes ten(10, 1);
  BOOST_TEST(buffer.add(ten.data(), ten.size()));  // length 18
  BOOST_TEST(allocations.Take() == Sizes{1024}, boost::test_tools::per_element());
  buffer.add(uint64_t{0});  // length 26, still room
  BOOST_TEST(allocations.Take().empty());
  Bytes big(5000, 2);
  BOOST_TEST(buffer.add(big.data(), big.size()));
  // 8 count bytes fit; 5000 more after length 34 need more than 2048.
  BOOST_TEST(allocations.Take() == Sizes{5034}, boost::test_tools::per_element());
  buffer.add(uint8_t{3});
  BOOST_TEST(allocations.Take() == Sizes{10068}, boost::test_tools::per_element());  // doubling
  buffer.clear();
  buffer.add(uint8_t{3});
  BOOST_TEST(allocations.Take() == Sizes{1024}, boost::test_tools::per_element());
  BOOST_TEST(Rest(buffer) == Bytes{3}, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(RecordsRoundTrip) {
  const Bytes sample = SampleRecords();
  BOOST_TEST(sample.size() == 32u);
  MEMBuffer buffer = FromBytes(sample);
  BOOST_TEST(ReadSample(buffer) == 5);
  BOOST_TEST(Rest(buffer).empty());
  // Written through add and read without setBuffer: the zero bytes up to the
  // capacity are not records, and a read past the write end moves nothing.
  MEMBuffer written;
  written.add(std::string("a"));
  written.add(int32_t{5});
  written.add(uint8_t{9});
  std::string text;
  int32_t number = 0;
  BOOST_TEST(written.get(text));
  BOOST_TEST(written.get(number));
  BOOST_TEST(number == 5);
  std::wstring wide = L"keep";
  BOOST_TEST(!written.get(text));
  BOOST_TEST(!written.get(wide));
  BOOST_TEST(!written.get(number));
  BOOST_TEST(!written.get(nullptr, 0));
  BOOST_TEST((wide == L"keep"));
  BOOST_TEST(Rest(written) == Bytes{9}, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ZeroCountBlob) {
  MEMBuffer buffer;
  BOOST_TEST(buffer.add(nullptr, 0));
  BOOST_TEST(!buffer.add(nullptr, 4));  // no bytes to copy: nothing written
  MEMBuffer copy(buffer);
  BOOST_TEST(copy.get(nullptr, 0));
  BOOST_TEST(Rest(copy).empty());
  BOOST_TEST(Rest(buffer) == Bytes(8, 0), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(BlobCountMismatchPassesTheCount) {
  MEMBuffer buffer;
  Bytes five(5, 9);
  buffer.add(five.data(), five.size());
  unsigned char four[4] = {};
  BOOST_TEST(!buffer.get(four, 4));
  BOOST_TEST(four[0] == 0);
  BOOST_TEST(Rest(buffer) == five, boost::test_tools::per_element());  // past the 8 count bytes
}

BOOST_AUTO_TEST_CASE(TextRecordsFromBytes) {
  MEMBuffer narrow = FromBytes({0x02, 0, 0, 0, 'h', 'i'});
  std::string text;
  BOOST_TEST(narrow.get(text));
  BOOST_TEST(text == "hi");
  BOOST_TEST(!narrow.get(text));
  BOOST_TEST(Rest(narrow).empty());

  MEMBuffer wide = FromBytes({0x03, 0, 0, 0, 0x41, 0x00, 0x42});
  std::wstring units;
  BOOST_TEST(wide.get(units));
  BOOST_TEST((units == L"A"));
  BOOST_TEST(Rest(wide).empty());  // past the odd last byte too

  MEMBuffer high = FromBytes({0x04, 0, 0, 0, 0xE9, 0x00, 0x3D, 0xD8});
  BOOST_TEST(high.get(units));
  BOOST_TEST((units == std::wstring{wchar_t(0xE9), wchar_t(0xD83D)}));
}

BOOST_AUTO_TEST_CASE(DamagedRecordsFailWithoutMoving) {
  const Bytes sample = SampleRecords();
  struct Row {
    const char* fault;
    Bytes bytes;
    int records_read;
    std::size_t position_after;
  };
  const Row rows[] = {
      {"empty", {}, 0, 0},
      {"cut inside the blob count", Cut(sample, 5), 0, 0},
      {"cut inside the blob", Cut(sample, 10), 0, 0},
      {"blob count lengthened", Flip(sample, 0, 0x04), 0, 8},
      {"blob count huge", Flip(sample, 7, 0x80), 0, 8},
      {"cut inside the text count", Cut(sample, 13), 1, 11},
      {"text count beyond the end", Flip(sample, 11, 0x40), 1, 11},
      {"text count huge", Flip(sample, 14, 0xF0), 1, 11},
      {"cut inside the number", Cut(sample, 21), 2, 19},
      {"cut inside the double", Cut(sample, 30), 3, 23},
      {"cut before the flag", Cut(sample, 31), 4, 31},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.fault) {
      MEMBuffer buffer = FromBytes(row.bytes);
      BOOST_TEST(ReadSample(buffer) == row.records_read);
      BOOST_TEST(Rest(buffer) == Tail(row.bytes, row.position_after),
                 boost::test_tools::per_element());
    }
  }
  // A huge wide-text count is refused before anything is allocated for it.
  MEMBuffer huge = FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x00});
  std::wstring units = L"keep";
  BOOST_TEST(!huge.get(units));
  BOOST_TEST((units == L"keep"));
  BOOST_TEST(Rest(huge).size() == 6u);
}

BOOST_AUTO_TEST_CASE(CopyRules) {
  MEMBuffer source;
  Bytes ten(10, 5);
  source.add(ten.data(), ten.size());
  source.add(std::string(1100, 'q'));  // capacity doubles to 2048
  unsigned char into[10];
  BOOST_TEST(source.get(into, 10));
  const std::size_t written = 18 + 4 + 1100;

  ArrayAllocations allocations;
  MEMBuffer copy;
  copy.add(int32_t{1});
  allocations.Take();
  copy = source;
  // Exactly the written bytes, read from the start; the source's reads stay.
  BOOST_TEST(allocations.Take() == Sizes{written}, boost::test_tools::per_element());
  const Bytes copied = Rest(copy);
  BOOST_TEST(copied.size() == written);
  BOOST_TEST((Tail(copied, 18) == Rest(source)));

  copy = FromBytes(copied);
  MEMBuffer& same = copy;
  copy = same;
  BOOST_TEST((Rest(copy) == copied));

  MEMBuffer constructed(copy);
  BOOST_TEST((Rest(constructed) == copied));

  MEMBuffer empty;
  allocations.Take();
  copy = empty;
  BOOST_TEST(allocations.Take().empty());
  BOOST_TEST(Rest(copy).empty());

  // A copy grows like any buffer: doubling from its exact size.
  MEMBuffer grown(FromBytes({1, 2, 3}));
  allocations.Take();
  grown.add(uint8_t{4});
  BOOST_TEST(allocations.Take() == Sizes{6}, boost::test_tools::per_element());
  BOOST_TEST(Rest(grown) == (Bytes{1, 2, 3, 4}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()
