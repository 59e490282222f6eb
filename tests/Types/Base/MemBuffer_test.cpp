#include "Types/Base/MemBuffer.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <string>
#include <vector>

using TypesDll::MEMBuffer;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(const MEMBuffer& buffer) {
  return Bytes(buffer.getBuffer(), buffer.getBuffer() + buffer.getLength());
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
  return Contents(buffer);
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
  BOOST_TEST(buffer.getBuffer() == nullptr);
  BOOST_TEST(buffer.getCapacity() == 0u);
  BOOST_TEST(buffer.getLength() == 0u);
  BOOST_TEST(buffer.getReadPosition() == 0u);
  int32_t value = 1;
  std::string text = "keep";
  BOOST_TEST(!buffer.get(value));
  BOOST_TEST(!buffer.get(text));
  BOOST_TEST(!buffer.get(nullptr, 0));
  BOOST_TEST(text == "keep");
}

BOOST_AUTO_TEST_CASE(GrowthRule) {
  MEMBuffer buffer;
  Bytes ten(10, 1);
  BOOST_TEST(buffer.add(ten.data(), ten.size()));
  BOOST_TEST(buffer.getCapacity() == 1024u);
  BOOST_TEST(buffer.getLength() == 18u);
  buffer.add(uint64_t{0});  // length 26
  Bytes big(5000, 2);
  BOOST_TEST(buffer.add(big.data(), big.size()));
  // 8 count bytes fit; 5000 more after length 34 need more than 2048.
  BOOST_TEST(buffer.getCapacity() == 5034u);
  BOOST_TEST(buffer.getLength() == 5034u);
  buffer.add(uint8_t{3});
  BOOST_TEST(buffer.getCapacity() == 10068u);  // doubling again
  buffer.clear();
  BOOST_TEST(buffer.getCapacity() == 0u);
  buffer.add(uint8_t{3});
  BOOST_TEST(buffer.getCapacity() == 1024u);
  // Bytes after the length are zero.
  BOOST_TEST(buffer.getBuffer()[1] == 0);
  BOOST_TEST(buffer.getBuffer()[1023] == 0);
}

BOOST_AUTO_TEST_CASE(RecordsRoundTrip) {
  MEMBuffer buffer = FromBytes(SampleRecords());
  BOOST_TEST(ReadSample(buffer) == 5);
  BOOST_TEST(buffer.getReadPosition() == buffer.getLength());
  // Written through add and read without setBuffer: the zero bytes up to the
  // capacity are not records.
  MEMBuffer written;
  written.add(std::string("a"));
  written.add(int32_t{5});
  BOOST_TEST(written.getCapacity() == 1024u);
  std::string text;
  int32_t number = 0;
  BOOST_TEST(written.get(text));
  BOOST_TEST(written.get(number));
  BOOST_TEST(number == 5);
  uint64_t position = written.getReadPosition();
  std::wstring wide = L"keep";
  BOOST_TEST(!written.get(text));
  BOOST_TEST(!written.get(wide));
  BOOST_TEST(!written.get(number));
  BOOST_TEST(!written.get(nullptr, 0));
  BOOST_TEST((wide == L"keep"));
  BOOST_TEST(written.getReadPosition() == position);
}

BOOST_AUTO_TEST_CASE(ZeroCountBlob) {
  MEMBuffer buffer;
  BOOST_TEST(buffer.add(nullptr, 0));
  BOOST_TEST(buffer.getLength() == 8u);
  BOOST_TEST(!buffer.add(nullptr, 4));  // no bytes to copy
  BOOST_TEST(buffer.getLength() == 8u);
  MEMBuffer copy(buffer);
  BOOST_TEST(copy.get(nullptr, 0));
  BOOST_TEST(copy.getReadPosition() == 8u);
}

BOOST_AUTO_TEST_CASE(BlobCountMismatchPassesTheCount) {
  MEMBuffer buffer;
  Bytes five(5, 9);
  buffer.add(five.data(), five.size());
  MEMBuffer reader(buffer);
  unsigned char four[4] = {};
  BOOST_TEST(!reader.get(four, 4));
  BOOST_TEST(reader.getReadPosition() == 8u);
  BOOST_TEST(four[0] == 0);
}

BOOST_AUTO_TEST_CASE(TextRecordsFromBytes) {
  MEMBuffer narrow = FromBytes({0x02, 0, 0, 0, 'h', 'i'});
  std::string text;
  BOOST_TEST(narrow.get(text));
  BOOST_TEST(text == "hi");
  BOOST_TEST(!narrow.get(text));
  BOOST_TEST(narrow.getReadPosition() == 6u);

  MEMBuffer wide = FromBytes({0x03, 0, 0, 0, 0x41, 0x00, 0x42});
  std::wstring units;
  BOOST_TEST(wide.get(units));
  BOOST_TEST((units == L"A"));
  BOOST_TEST(wide.getReadPosition() == 7u);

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
    uint64_t position_after;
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
      BOOST_TEST(buffer.getReadPosition() == row.position_after);
    }
  }
}

BOOST_AUTO_TEST_CASE(CopyRules) {
  MEMBuffer source;
  Bytes ten(10, 5);
  source.add(ten.data(), ten.size());
  source.add(std::string(1100, 'q'));  // capacity doubles to 2048
  BOOST_TEST(source.getCapacity() == 2048u);
  unsigned char into[10];
  BOOST_TEST(source.get(into, 10));

  MEMBuffer copy;
  copy.add(int32_t{1});
  copy = source;
  BOOST_TEST(copy.getCapacity() == source.getLength());
  BOOST_TEST(copy.getLength() == source.getLength());
  BOOST_TEST(copy.getReadPosition() == 0u);
  BOOST_TEST((Contents(copy) == Contents(source)));
  BOOST_TEST(source.getReadPosition() == 18u);  // the source's reads stay

  MEMBuffer& same = copy;
  copy = same;
  BOOST_TEST(copy.getLength() == source.getLength());

  MEMBuffer constructed(source);
  BOOST_TEST((Contents(constructed) == Contents(source)));
  BOOST_TEST(constructed.getReadPosition() == 0u);

  MEMBuffer empty;
  copy = empty;
  BOOST_TEST(copy.getBuffer() == nullptr);
  BOOST_TEST(copy.getCapacity() == 0u);

  // A copy grows like any buffer: doubling from its exact size.
  MEMBuffer grown(FromBytes({1, 2, 3}));
  grown.add(uint8_t{4});
  BOOST_TEST(grown.getCapacity() == 6u);
  BOOST_TEST((Contents(grown) == Bytes{1, 2, 3, 4}));
}

BOOST_AUTO_TEST_SUITE_END()
