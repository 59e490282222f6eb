/*
 * Checks a fixed set of 512 bits in which element kind k is bit k - 1, so only kinds 1 to 512 have
 * a place and the others are ignored. The operators are tried with single kinds, with long long
 * masks covering bits 0 to 63, and with whole sets; shifts drop bits that pass either end. The
 * text form is 512 characters of '0' and '1' with bit 511 first, fromString also takes a byte
 * list, and failed reads throw and keep the set. Kinds and Row build the expected sets and texts.
 */
#include "Wrenlib/API/ElemTipusaBitenkent2.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Wrenlib {

// Failing checks print the kinds of a set, not its 512 characters.
std::ostream& boost_test_print_type(std::ostream& out, const ElemTipusaBitenkent2& set) {
  // Boost.Test uses this overload when printing the set, which is why it sits in the type's
  // namespace; each set bit is shown as its kind, bit + 1.
  out << "{";
  for (int bit = 0; bit < 512; ++bit) {
    if (set.GetBit(static_cast<std::uint64_t>(bit))) out << " " << bit + 1;
  }
  return out << " }";
}

}  // namespace Wrenlib

namespace {

using Wrenlib::ElemTipusaBitenkent2;
using Set = ElemTipusaBitenkent2;

Set Kinds(std::initializer_list<ElemTipusa> kinds) {
  Set set;
  for (ElemTipusa kind : kinds) set |= kind;
  return set;
}

// The text form with the given positions set.
std::string Row(std::initializer_list<int> bits) {
  // Position p is character 511 - p, so bit 0 is the last character and bit 511 the first.
  std::string text(512, '0');
  for (int bit : bits) text[static_cast<std::size_t>(511 - bit)] = '1';
  return text;
}

}  // namespace

BOOST_AUTO_TEST_SUITE(ElemTipusaBitenkent2Test)

BOOST_AUTO_TEST_CASE(KindsAreBitsOneBelow) {
  Set set;
  BOOST_TEST(set.IsClear());
  set = ElemTipusa{27};
  BOOST_TEST(set.GetBit(26));
  BOOST_TEST(set.ToElemTipusa() == 27);
  set |= ElemTipusa{18};
  // With two kinds set there is no single kind to give, so the answer is 0, as for an empty set.
  BOOST_TEST(set.ToElemTipusa() == 0);
  BOOST_TEST(Set().ToElemTipusa() == 0);
  BOOST_TEST(Kinds({512}).ToElemTipusa() == 512);
  BOOST_TEST(Kinds({512}).GetBit(511));

  // Kind 0, kinds above 512 and negative kinds have no bit: assigning one clears the set, | and ^
  // change nothing and & clears.
  for (ElemTipusa outside : {0, 513, -1, -2147483647 - 1}) {
    BOOST_TEST_CONTEXT("kind " << outside) {
      Set other = Kinds({5});
      other = outside;
      BOOST_TEST(other.IsClear());
      BOOST_TEST((Set() == outside));
      BOOST_TEST((Kinds({5}) | outside) == Kinds({5}));
      BOOST_TEST((Kinds({5}) & outside).IsClear());
      BOOST_TEST((Kinds({5}) ^ outside) == Kinds({5}));
    }
  }

  set.clear();
  set.SetBit(512, true);  // beyond the set: ignored
  set.SetBit(~0ull, true);
  BOOST_TEST(set.IsClear());
  BOOST_TEST(!set.GetBit(512));
  set.SetBit(3, true);
  set.SetBit(3, false);
  BOOST_TEST(set.IsClear());
}

BOOST_AUTO_TEST_CASE(OperatorsWithKinds) {
  const Set set = Kinds({3, 70, 500});
  BOOST_TEST((set & ElemTipusa{70}) == Kinds({70}));
  BOOST_TEST((set & ElemTipusa{71}).IsClear());
  BOOST_TEST((set | ElemTipusa{71}) == Kinds({3, 70, 71, 500}));
  BOOST_TEST((set ^ ElemTipusa{70}) == Kinds({3, 500}));
  BOOST_TEST((set ^ ElemTipusa{1}) == Kinds({1, 3, 70, 500}));
  BOOST_TEST((Kinds({70}) == ElemTipusa{70}));
  BOOST_TEST((set != ElemTipusa{70}));

  Set changed = set;
  changed &= ElemTipusa{500};
  BOOST_TEST(changed == Kinds({500}));
  changed ^= ElemTipusa{500};
  BOOST_TEST(changed.IsClear());
}

BOOST_AUTO_TEST_CASE(OperatorsWithMasks) {
  const Set set = Kinds({1, 2, 64, 65, 512});  // bits 0, 1, 63, 64, 511
  const long long mask = 0x3LL | static_cast<long long>(1ull << 63);
  const long long low = 0x5LL;  // bits 0 and 2

  Set assigned = set;
  // A long long replaces all 512 bits, so bits 64 and 511 of set are gone.
  assigned = low;
  BOOST_TEST(assigned == Kinds({1, 3}));
  BOOST_TEST((assigned == low));
  BOOST_TEST(!(set == mask));  // bits above 63 are set
  BOOST_TEST((Kinds({1, 2, 64}) == mask));
  BOOST_TEST((Set() == 0LL));
  BOOST_TEST((set != mask));

  BOOST_TEST((set & low) == Kinds({1}));  // bits 64 to 511 cleared
  BOOST_TEST((set | low) == Kinds({1, 2, 3, 64, 65, 512}));
  BOOST_TEST((set ^ low) == Kinds({2, 3, 64, 65, 512}));
  const Set low_word = ~Set() >> 448;  // bits 0 to 63
  // -1 has all 64 bits set, so ^ flips bits 0 to 63 and leaves kinds 65 and 512 alone.
  BOOST_TEST((set ^ -1LL) == ((low_word ^ Kinds({1, 2, 64})) | Kinds({65, 512})));

  Set changed = set;
  changed |= -1LL;
  // |= -1 sets bits 0 to 63 and keeps the higher bits.
  BOOST_TEST(changed == (low_word | Kinds({65, 512})));
  changed &= 0LL;
  BOOST_TEST(changed.IsClear());
}

BOOST_AUTO_TEST_CASE(OperatorsWithSets) {
  const Set a = Kinds({1, 100, 300});
  const Set b = Kinds({100, 512});
  BOOST_TEST((a & b) == Kinds({100}));
  BOOST_TEST((a | b) == Kinds({1, 100, 300, 512}));
  BOOST_TEST((a ^ b) == Kinds({1, 300, 512}));
  BOOST_TEST((~a & a).IsClear());
  BOOST_TEST((~a | a) == ~Set());
  BOOST_TEST(!(~a).GetBit(0));
  BOOST_TEST((~a).GetBit(511));
  Set c = a;
  c ^= b;
  c &= a;
  BOOST_TEST(c == Kinds({1, 300}));
  BOOST_TEST(a != b);
}

BOOST_AUTO_TEST_CASE(ShiftsMoveKindsAndDrop) {
  struct ShiftRow {
    std::uint64_t count;
    std::initializer_list<ElemTipusa> left;
    std::initializer_list<ElemTipusa> right;
  };
  // The kinds 1, 64, 65 and 512 shifted either way.
  const ShiftRow rows[] = {
      {0, {1, 64, 65, 512}, {1, 64, 65, 512}},
      {1, {2, 65, 66}, {63, 64, 511}},
      {63, {64, 127, 128}, {1, 2, 449}},
      {64, {65, 128, 129}, {1, 448}},
      {447, {448, 511, 512}, {65}},
      {511, {512}, {1}},
      {512, {}, {}},
      {~0ull, {}, {}},
  };
  // For count 1 the right column loses kind 1 and moves 64, 65 and 512 to 63, 64 and 511; for 447
  // the left column moves 1, 64 and 65 to 448, 511 and 512 and drops 512; from 512 on both columns
  // are empty.
  const Set set = Kinds({1, 64, 65, 512});
  for (const ShiftRow& row : rows) {
    BOOST_TEST_CONTEXT("count " << row.count) {
      BOOST_TEST((set << row.count) == Kinds(row.left));
      BOOST_TEST((set >> row.count) == Kinds(row.right));
      Set left = set;
      left <<= row.count;
      BOOST_TEST(left == Kinds(row.left));
      Set right = set;
      right >>= row.count;
      BOOST_TEST(right == Kinds(row.right));
    }
  }
}

BOOST_AUTO_TEST_CASE(TextFormAndRow) {
  const Set set = Kinds({1, 27, 512});
  BOOST_TEST(set.toString() == Row({0, 26, 511}));
  BOOST_TEST(Set().toString() == std::string(512, '0'));
  Set read;
  read.fromString(set.toString());
  BOOST_TEST(read == set);

  struct TextRow {
    std::string text;
    std::initializer_list<int> bits;
  };
  // Each read replaces all bits of a target that starts full. A text shorter than 512 characters
  // fills from bit 0 at its last character, so "110" sets bits 1 and 2; from a longer one only the
  // first 512 characters count, their last being bit 0.
  const TextRow rows[] = {
      {"", {}},
      {"0", {}},
      {"1", {0}},
      {"110", {1, 2}},
      {"1" + std::string(511, '0'), {511}},
      {"1" + std::string(511, '0') + "0101", {511}},  // the first 512 are read
      {std::string(511, '0') + "1" + "1111", {0}},
  };
  for (const TextRow& row : rows) {
    BOOST_TEST_CONTEXT("length " << row.text.size()) {
      Set target = ~Set();
      target.fromString(row.text);
      BOOST_TEST(target.toString() == Row(row.bits));
    }
  }
}

BOOST_AUTO_TEST_CASE(ByteListForm) {
  struct ListRow {
    const char* text;
    std::initializer_list<int> bits;
  };
  // Fields are bytes from byte 0 upward, each keeping its low 8 bits (257 gives 1, -1 gives 255);
  // the count neither limits the fields nor has to match them, and the target's kind 200 never
  // survives.
  const ListRow rows[] = {
      {"1;4", {2}},
      {"2;1;2", {0, 9}},
      {"2;1;2;", {0, 9}},  // a final ";" adds no field
      {"9;1", {0}},        // the count limits nothing
      {"0;1;0;128", {0, 23}},
      {"1;257", {0}},      // low 8 bits
      {"1; +3x", {0, 1}},  // white space, sign, reading stops at 'x'
      {"1;-1", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"1;-4294967295", {0}},  // wraps as a 32-bit unsigned number
      {"4294967295;4294967295", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"5;", {}},
  };
  for (const ListRow& row : rows) {
    BOOST_TEST_CONTEXT("\"" << row.text << "\"") {
      Set target = Kinds({200});
      target.fromString(row.text);
      BOOST_TEST(target.toString() == Row(row.bits));
    }
  }

  // Byte 63 is the last one used; bytes after it are ignored.
  std::string text = "65";
  for (int i = 0; i < 65; ++i) text += ";255";
  Set all;
  all.fromString(text);
  BOOST_TEST(all == ~Set());
  // Sixty-four fields with only the last set to 128 give bit 511, kind 512.
  text = "64";
  for (int i = 0; i < 63; ++i) text += ";0";
  text += ";128";
  all.fromString(text);
  BOOST_TEST(all == Kinds({512}));
}

BOOST_AUTO_TEST_CASE(ReadErrorsKeepTheSet) {
  struct ErrorRow {
    std::string text;
    bool out_of_range;
  };
  // In these rows a bit text with any character other than '0' and '1', and a count or field that
  // is empty or holds no number, throws invalid_argument; a value beyond the 32-bit unsigned range
  // throws out_of_range. The set stays {7, 300} in every case, even when good fields came before
  // the bad one.
  const ErrorRow rows[] = {
      {"012", false},
      {"1 0", false},
      {std::string("1\0", 2), false},
      {std::string(600, '0') + "2", false},  // beyond the 512 read, still checked
      {";", false},
      {";1", false},
      {"1;;2", false},
      {"1;x", false},
      {"1; ", false},
      {"1;-", false},
      {"1;+", false},
      {"4294967296;1", true},
      {"1;4294967296", true},
      {"1;-4294967296", true},
      {"1;99999999999999999999999", true},
      {"1;2;x", false},  // an error after good fields
  };
  for (const ErrorRow& row : rows) {
    BOOST_TEST_CONTEXT("\"" << row.text << "\"") {
      Set target = Kinds({7, 300});
      if (row.out_of_range) {
        BOOST_CHECK_THROW(target.fromString(row.text), std::out_of_range);
      } else {
        BOOST_CHECK_THROW(target.fromString(row.text), std::invalid_argument);
      }
      BOOST_TEST(target == Kinds({7, 300}));
    }
  }
}

BOOST_AUTO_TEST_SUITE_END()
