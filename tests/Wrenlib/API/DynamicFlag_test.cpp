/*
 * Checks a growable bit set through its text form, in which toString gives the byte count and then
 * each byte in decimal, lowest byte first, all joined by ";". Make builds a set from a byte list
 * and Text writes the form expected for such a list, so most checks compare two strings. The cases
 * cover growth on writes, equality that ignores zero bytes at the top, 64-bit assignment, the
 * bitwise operators, shifts checked against StepLeft and StepRight, and reading the text back.
 */
#include "Wrenlib/API/DynamicFlag.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Wrenlib::DynamicFlag;

// Reaches the protected members the behaviour depends on.
class Probe : public DynamicFlag {
 public:
  using DynamicFlag::empty;
  using DynamicFlag::IsASingleFlag;
  using DynamicFlag::Resize;
};

using Bytes = std::vector<int>;

// All 8 bits of each byte are written, zeros included; because writing a clear bit also grows the
// array, the set ends up exactly bytes.size() bytes long, and {} gives an empty set.
DynamicFlag Make(const Bytes& bytes) {
  DynamicFlag set;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      set.SetBit(i * 8 + static_cast<std::uint64_t>(bit), (bytes[i] >> bit) & 1);
    }
  }
  return set;
}

// For {1, 2} this gives "2;1;2", and for {} just "0".
std::string Text(const Bytes& bytes) {
  std::string text = std::to_string(bytes.size());
  for (int b : bytes) text += ";" + std::to_string(b);
  return text;
}

// The shifts done the slow way: one place per step, growing by one byte when
// the top bit is set (left) or dropping bit 0 (right).
Bytes StepLeft(Bytes bytes, int count) {
  // Bit 7 of each byte is carried into bit 0 of the next, so {0x80} after one step is {0x00,
  // 0x01}; an empty list stays empty whatever the count.
  for (int step = 0; step < count && !bytes.empty(); ++step) {
    int carry = 0;
    for (int& b : bytes) {
      const int out = (b >> 7) & 1;
      b = ((b << 1) & 0xFF) | carry;
      carry = out;
    }
    if (carry) bytes.push_back(1);
  }
  return bytes;
}

// Bit 0 of the next byte enters bit 7 and the top byte takes a zero, so the length never changes:
// {0x80} after eight steps is {0}.
Bytes StepRight(Bytes bytes, int count) {
  for (int step = 0; step < count && !bytes.empty(); ++step) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int in = i + 1 < bytes.size() ? bytes[i + 1] & 1 : 0;
      bytes[i] = (bytes[i] >> 1) | (in << 7);
    }
  }
  return bytes;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(DynamicFlagTest)

BOOST_AUTO_TEST_CASE(BitsGrowTheArrayOnlyWhenWritten) {
  DynamicFlag set;
  BOOST_TEST(set.toString() == "0");
  BOOST_TEST(set.IsClear());
  BOOST_TEST(!static_cast<bool>(set));

  set.SetBit(17, true);
  // Bit 17 is bit 1 of byte 2, so three bytes are made and the last holds 2.
  BOOST_TEST(set.toString() == "3;0;0;2");
  BOOST_TEST(set.GetBit(17));
  BOOST_TEST(!set.GetBit(100));
  BOOST_TEST(set.toString() == "3;0;0;2");  // reading grew nothing

  set.SetBit(17, false);
  set.SetBit(30, false);  // clearing grows too
  // Bit 30 lies in byte 3, hence four zero bytes.
  BOOST_TEST(set.toString() == "4;0;0;0;0");
  BOOST_TEST(set.IsClear());

  set.clear();
  BOOST_TEST(set.toString() == "0");

  Probe probe;
  BOOST_TEST(probe.empty());
  // Resize(8) leaves two bytes, as many as setting bit 8 would.
  probe.Resize(8);
  BOOST_TEST(probe.toString() == "2;0;0");
  probe.Resize(3);  // never shrinks
  BOOST_TEST(probe.toString() == "2;0;0");
}

BOOST_AUTO_TEST_CASE(FillBitsSetsAndClearsFromBitZero) {
  DynamicFlag set;
  // The position is inclusive: bits 0 to 10 are set, so byte 0 is 255 and byte 1 is 7.
  set.FillBits(10, true);
  BOOST_TEST(set.toString() == "2;255;7");
  set.SetBit(15, true);
  set.FillBits(8, false);  // byte 1 keeps bits above position 8
  // Byte 1 held 135 before (bits 8, 9, 10 and 15); losing bit 8 leaves 134.
  BOOST_TEST(set.toString() == "2;0;134");
  set.FillBits(7, true);
  BOOST_TEST(set.toString() == "2;255;134");
}

BOOST_AUTO_TEST_CASE(SingleFlagMasks) {
  struct Row {
    std::uint64_t mask;
    bool single;
    bool writes;  // the lowest set bit goes to the index place
    std::uint64_t index;
    const char* after_set;
  };
  // A mask with one bit reports true and its position; 0x30 and ~0 report false yet still write
  // their lowest set bit, while 0 writes nothing. SetASingleBit changes nothing for the masks here
  // that are not a single bit, so those sets stay "0".
  const Row rows[] = {
      {0, false, false, 0, "0"},    {0x20, true, true, 5, "1;32"},
      {0x30, false, true, 4, "0"},  {1ull << 63, true, true, 63, "8;0;0;0;0;0;0;0;128"},
      {~0ull, false, true, 0, "0"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("mask " << row.mask) {
      Probe probe;
      std::uint64_t index = 999;
      BOOST_TEST(probe.IsASingleFlag(row.mask, &index) == row.single);
      BOOST_TEST(index == (row.writes ? row.index : 999));
      BOOST_TEST(probe.IsASingleFlag(row.mask) == row.single);  // no place given

      DynamicFlag set;
      set.SetASingleBit(row.mask);
      BOOST_TEST(set.toString() == row.after_set);
      BOOST_TEST(set.GetASingleBit(row.mask) == row.single);
      set.ClearASingleBit(row.mask);
      BOOST_TEST(set.IsClear());
    }
  }
  DynamicFlag cleared;
  // 0x400 is bit 10, which lies in byte 1, hence two zero bytes.
  cleared.ClearASingleBit(0x400);  // clearing grows the array as setting does
  BOOST_TEST(cleared.toString() == "2;0;0");
  // Reading a single bit beyond the array neither grows it nor finds a bit.
  DynamicFlag set;
  set.SetBit(0, true);
  BOOST_TEST(!set.GetASingleBit(1ull << 40));
  BOOST_TEST(set.toString() == "1;1");
  BOOST_TEST(!set.GetASingleBit(0x3));  // two bits: no answer
}

BOOST_AUTO_TEST_CASE(EqualityIgnoresZeroTails) {
  struct Row {
    Bytes a, b;
    bool equal;
  };
  // Zero bytes at the top are ignored, so {1, 0, 0} equals {1} and {} equals {0, 0}; a zero in
  // between moves later bytes up, so {1, 4} and {1, 0, 4} differ. Each row is compared both ways
  // round.
  const Row rows[] = {
      {{}, {}, true},          {{1, 0, 0}, {1}, true}, {{1, 4}, {1, 0, 4}, false},
      {{}, {0, 0}, true},      {{0, 0, 1}, {}, false}, {{7}, {7, 0, 0, 0, 0}, true},
      {{7, 1}, {7, 2}, false},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(Text(row.a) << " vs " << Text(row.b)) {
      BOOST_TEST((Make(row.a) == Make(row.b)) == row.equal);
      BOOST_TEST((Make(row.b) == Make(row.a)) == row.equal);
    }
  }
}

BOOST_AUTO_TEST_CASE(SixtyFourBitValues) {
  DynamicFlag set = Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  set = static_cast<long long>(5);
  BOOST_TEST(set.toString() == "10;5;0;0;0;0;0;0;0;9;10");  // bytes 8 and 9 kept

  DynamicFlag value;
  value = -2LL;
  BOOST_TEST(value.toString() == "8;254;255;255;255;255;255;255;255");
  BOOST_TEST(static_cast<long long>(value) == -2LL);
  BOOST_TEST((value == -2LL));
  BOOST_TEST(!(value == -1LL));

  DynamicFlag grown = Make({1});
  BOOST_TEST(static_cast<long long>(grown) == 1LL);
  BOOST_TEST(grown.toString() == "8;1;0;0;0;0;0;0;0");  // reading grew it

  // Comparing with a long long ignores zero bytes above the low eight, but a nonzero byte there
  // makes the set unequal.
  BOOST_TEST((Make({}) == 0LL));
  BOOST_TEST((Make({5, 0, 0, 0, 0, 0, 0, 0, 0, 0}) == 5LL));
  BOOST_TEST(!(Make({5, 0, 0, 0, 0, 0, 0, 0, 0, 1}) == 5LL));
}

BOOST_AUTO_TEST_CASE(LogicalOperators) {
  const DynamicFlag shorter = Make({0x0F});
  const DynamicFlag longer = Make({0x3C, 0xFF, 0x81});

  DynamicFlag a = longer;
  a &= shorter;  // bytes beyond the shorter operand become zero
  // 0x3C & 0x0F is 12, and the length stays 3.
  BOOST_TEST(a.toString() == "3;12;0;0");
  DynamicFlag b = shorter;
  b &= longer;  // grows to the longer length
  BOOST_TEST(b.toString() == "3;12;0;0");
  DynamicFlag c = shorter;
  c |= longer;
  // 0x0F | 0x3C is 63; the bytes the shorter set lacks come over as 255 and 129.
  BOOST_TEST(c.toString() == "3;63;255;129");

  BOOST_TEST((shorter | longer).toString() == "3;63;255;129");
  BOOST_TEST((longer & shorter).toString() == "3;12;0;0");
  BOOST_TEST(shorter.toString() == "1;15");  // operands untouched
  // Inversion flips only the bytes present, 0x3C to 195 and 0x81 to 126, so an empty set stays
  // empty.
  BOOST_TEST((~longer).toString() == "3;195;0;126");
  BOOST_TEST((~DynamicFlag()).toString() == "0");

  DynamicFlag d = longer;
  d &= DynamicFlag();
  BOOST_TEST(d.toString() == "3;0;0;0");
  d |= DynamicFlag();
  BOOST_TEST(d.toString() == "3;0;0;0");
  DynamicFlag self = longer;
  const DynamicFlag& same = self;
  self |= same;
  self &= same;
  BOOST_TEST(self.toString() == longer.toString());
}

// Sets longer than a machine word, of lengths that leave a partial word.
BOOST_AUTO_TEST_CASE(LogicalOperatorsOnLongSets) {
  for (int size : {8, 19, 33}) {
    BOOST_TEST_CONTEXT("size " << size) {
      Bytes a, b, both, either, inverted;
      for (int i = 0; i < size; ++i) {
        a.push_back((i * 37 + 11) & 0xFF);
        b.push_back((i * 91 + 200) & 0xFF);
        both.push_back(a.back() & b.back());
        either.push_back(a.back() | b.back());
        inverted.push_back(~a.back() & 0xFF);
      }
      BOOST_TEST((Make(a) & Make(b)).toString() == Text(both));
      BOOST_TEST((Make(a) | Make(b)).toString() == Text(either));
      BOOST_TEST((~Make(a)).toString() == Text(inverted));
    }
  }
}

BOOST_AUTO_TEST_CASE(CopiesOwnTheirBytes) {
  DynamicFlag original = Make({1, 2});
  DynamicFlag copy(original);
  original.SetBit(0, false);
  BOOST_TEST(copy.toString() == "2;1;2");
  const DynamicFlag& same = copy;
  copy = same;
  BOOST_TEST(copy.toString() == "2;1;2");
  copy = DynamicFlag();
  BOOST_TEST(copy.toString() == "0");
}

BOOST_AUTO_TEST_CASE(ShiftsMatchOnePlaceSteps) {
  const Bytes patterns[] = {{},
                            {0x80},
                            {0x01},
                            {0xFF, 0xFF},
                            {0, 0, 0},
                            {0x81, 0, 0x40},
                            {0x5A, 0xC3, 0x01, 0x80},
                            {0, 0x10, 0}};
  for (const Bytes& pattern : patterns) {
    // Counts 0 to 40 cover moves within a byte, by whole bytes and past the end of each pattern,
    // all compared with the one-place models.
    for (int count = 0; count <= 40; ++count) {
      BOOST_TEST_CONTEXT(Text(pattern) << " by " << count) {
        DynamicFlag left = Make(pattern);
        left <<= static_cast<std::uint64_t>(count);
        BOOST_TEST(left.toString() == Text(StepLeft(pattern, count)));
        DynamicFlag right = Make(pattern);
        right >>= static_cast<std::uint64_t>(count);
        BOOST_TEST(right.toString() == Text(StepRight(pattern, count)));
      }
    }
  }
  DynamicFlag top = Make({0x80});
  top <<= 1;
  BOOST_TEST(top.toString() == "2;0;1");
  DynamicFlag down = Make({0x80});
  down >>= 8;
  BOOST_TEST(down.toString() == "1;0");
  down >>= ~0ull;
  BOOST_TEST(down.toString() == "1;0");
}

BOOST_AUTO_TEST_CASE(LeftShiftPastTheLimitThrowsAndKeepsTheSet) {
  const std::uint64_t limit_bits = Wrenlib::kDynamicFlagMaxShiftBytes * 8;
  // Counts at the limit, at the largest value and three below it must each throw length_error with
  // the set unchanged.
  const std::uint64_t counts[] = {limit_bits, ~0ull, ~0ull - 3};
  for (std::uint64_t count : counts) {
    BOOST_TEST_CONTEXT("count " << count) {
      DynamicFlag set = Make({0x08, 0x01});
      BOOST_CHECK_THROW(set <<= count, std::length_error);
      BOOST_TEST(set.toString() == "2;8;1");
    }
  }
  // Zeros only: nothing moves, nothing grows, whatever the count.
  DynamicFlag zeros = Make({0, 0});
  zeros <<= ~0ull;
  BOOST_TEST(zeros.toString() == "2;0;0");
}

BOOST_AUTO_TEST_CASE(TextFormReadsBack) {
  const Bytes samples[] = {{}, {1, 2}, {0, 255, 128}, {0, 0, 0, 0}};
  for (const Bytes& bytes : samples) {
    BOOST_TEST_CONTEXT(Text(bytes)) {
      DynamicFlag set = Make(bytes);
      BOOST_TEST(set.toString() == Text(bytes));
      DynamicFlag read = Make({9, 9, 9, 9, 9, 9});
      // The target starts with six bytes, so the check shows that reading replaces the whole set;
      // an empty set reads back as "0".
      read.fromString(set.toString());
      BOOST_TEST(read.toString() == (bytes.empty() ? "0" : Text(bytes)));
    }
  }
}

BOOST_AUTO_TEST_CASE(ReaderTakesOnlyMatchingCounts) {
  struct Row {
    const char* text;
    const char* read;
  };
  // Any text rejected here leaves the set empty rather than at its old {7, 7}: a final ";" or a
  // count that differs from the number of fields. Accepted fields keep their low 8 bits (300 gives
  // 44, -1 gives 255), a field that is empty, overflows or is no number gives 0, and space before
  // the count and letters after it are passed over.
  const Row rows[] = {
      {"2;1;2", "2;1;2"},
      {"2;1;2;", "0"},
      {"1;300", "1;44"},
      {"1;-1", "1;255"},
      {"2;x;7", "2;0;7"},
      {"3;1;2", "0"},
      {"0", "0"},
      {"", "0"},
      {"1", "0"},
      {";", "0"},
      {"1;", "1;0"},
      {" 2x;1;2", "2;1;2"},
      {"2147483647;1", "0"},
      {"-1;5", "0"},
      {"1;99999999999999999999", "1;0"},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("\"" << row.text << "\"") {
      DynamicFlag set = Make({7, 7});
      set.fromString(row.text);
      BOOST_TEST(set.toString() == row.read);
    }
  }
  // A zero byte would cut the text short: such a text is not read.
  DynamicFlag set = Make({7});
  set.fromString(std::string("2;1;2\0;9", 8));
  BOOST_TEST(set.toString() == "0");
}

BOOST_AUTO_TEST_SUITE_END()
