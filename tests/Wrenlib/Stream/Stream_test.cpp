#include "Wrenlib/Stream/Stream.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/MappedDrive.h"
#include "support/Scratch.h"
#include "support/SelfReference.h"

namespace {

using Wrenlib::TML::Stream;

// A small domain: "i" int, "n" text, "b" bool, "s" nested record, "L" int64.
class TestKeywords : public Wrenlib::TML::KeywordsA {
 public:
  void Init() const override {
    static const char* const kKeys[] = {"i", "n", "b", "s", "L"};
    Insert(kKeys);
  }
};

const TestKeywords& Table() {
  static const TestKeywords table;
  return table;
}

// A record read by the common reader pattern: reset, Find until the end,
// dispatch on the index.
struct Record {
  int i = 0;
  std::string n;
  bool b = false;
  std::int64_t big = 0;
  std::vector<Record> nested;
  int seen = 0;  // records with a known key

  void clear() { *this = Record(); }

  bool fromStream(const Stream& stream, int depth = 0) {
    clear();
    for (;;) {
      const auto block = stream.Find(Table(), true);
      if (block.index == -1 && stream.AtEnd()) return true;
      if (block.index != -1) ++seen;
      switch (block.index) {
        case 0:
          i = stream.ReadInt(block.end);
          break;
        case 1:
          n = block.ReadString();
          break;
        case 2:
          b = block.ReadBool();
          break;
        case 3:
          if (depth < 8) {
            const auto sub = block.ReadStream<Stream>();
            nested.emplace_back();
            nested.back().fromStream(*sub, depth + 1);
          }
          break;
        case 4:
          big = stream.ReadInt64(block.end);
          break;
        default:
          break;
      }
    }
  }

  Stream toStream() const {
    Stream out;
    out.Write("i", std::to_string(i));
    out.Write("n", n);
    out.Write("b", b ? "1" : "0");
    for (const Record& r : nested) out.Write("s", r.toStream().GetText());
    out.Write("L", std::to_string(big));
    return out;
  }
};

// Exposes the protected block readers.
class BlockReader : public Stream {
 public:
  using Stream::ReadArrayBlock;
  using Stream::ReadBlock;
  using Stream::ReadBlockWithCompatibility;
  using Stream::Stream;
};

}  // namespace

BOOST_AUTO_TEST_SUITE(StreamTest)

// The record syntax and every rule of Find for malformed headers, read by the
// common reader pattern. The record starts dirty (i = -7): the reader's reset
// must leave 0 where nothing was read.
BOOST_AUTO_TEST_CASE(ReadingRecords) {
  struct Row {
    const char* name;
    std::string text;
    int i;
    std::string n;
    bool b;
    int seen;
  };
  const Row rows[] = {
      {"empty stream", "", 0, "", false, 0},
      {"one int", "{i:1}7", 7, "", false, 1},
      {"unknown key skipped by its length", "{zz:3}abc{i:1}7", 7, "", false, 1},
      {"unknown key whose value looks like a record", "{zz:5}{i:1}{i:1}7", 7, "", false, 1},
      {"value holds braces", "{n:3}a}b", 0, "a}b", false, 1},
      {"value holds a header", "{n:6}{i:1}9", 0, "{i:1}9", false, 1},
      {"binary value", std::string("{n:3}\0:}", 8), 0, std::string("\0:}", 3), false, 1},
      {"tag without separator", "{abc}{i:1}5", 5, "", false, 1},
      {"empty tag", "{}{i:1}5", 5, "", false, 1},
      {"no close", "{i:1", 0, "", false, 0},
      {"no close after a record", "{i:1}5{i:", 5, "", false, 1},
      {"length not a number", "{i:x}5", 0, "", false, 0},
      {"negative length", "{i:-1}5", 0, "", false, 0},
      {"empty length", "{i:}5", 0, "", false, 0},
      {"length beyond 32 bits", "{i:2147483648}5", 0, "", false, 0},
      {"length with leading blanks and a sign", "{i: +1}5", 5, "", false, 1},
      {"length followed by other bytes", "{i:1x}5", 5, "", false, 1},
      {"minus zero length", "{i:-0}{i:1}4", 4, "", false, 2},
      {"separator after the close is no separator", "{i}:1}5", 0, "", false, 0},
      {"key with an open brace", "{{i:1}5", 0, "", false, 0},
      {"value past the end", "{i:9}5", 5, "", false, 1},
      {"text past the end", "{n:9}ab", 0, "ab", false, 1},
      {"bytes before a record", "xx}:{i:1}6", 6, "", false, 1},
      {"later record wins", "{i:1}1{i:1}2", 2, "", false, 2},
      {"zero-length int", "{i:0}", 0, "", false, 1},
      {"zero-length bool", "{b:0}", 0, "", false, 1},
      {"bool 1", "{b:1}1", 0, "", true, 1},
      {"bool true", "{b:4}true", 0, "", true, 1},
      {"bool TRUE", "{b:4}TRUE", 0, "", false, 1},
      {"bool 2", "{b:1}2", 0, "", false, 1},
      {"bool true cut short", "{b:4}tru", 0, "", false, 1},
      {"int value partly read", "{i:4}12ab{n:1}z", 12, "z", false, 2},
      {"keys are case-sensitive", "{I:1}5", 0, "", false, 0},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      Stream stream(row.text);
      Record record;
      record.i = -7;
      BOOST_TEST(record.fromStream(stream));
      BOOST_TEST(record.i == row.i);
      BOOST_TEST(record.n == row.n);
      BOOST_TEST(record.b == row.b);
      BOOST_TEST(record.seen == row.seen);
      BOOST_TEST(stream.GetCursor() >= row.text.size());
    }
  }
}

BOOST_AUTO_TEST_CASE(FindBlocks) {
  // Cursor and block after each Find of "{i:1}7{abc}{n:9}xy".
  Stream stream("{i:1}7{abc}{n:9}xy");
  {
    const auto block = stream.Find(Table(), false);
    BOOST_TEST(block.index == 0);
    BOOST_TEST(block.end == 6u);
    BOOST_TEST(stream.GetCursor() == 5u);
    BOOST_TEST(block.restore);
  }
  BOOST_TEST(stream.GetCursor() == 6u);  // the unread value is skipped
  {
    const auto block = stream.Find(Table(), true);
    BOOST_TEST(block.index == -1);
    BOOST_TEST(block.end == 11u);
    BOOST_TEST(stream.GetCursor() == 11u);
  }
  {
    const auto block = stream.Find(Table(), true);
    BOOST_TEST(block.index == 1);
    BOOST_TEST(block.end == 25u);
    BOOST_TEST(block.ReadString() == "xy");
    BOOST_TEST(stream.GetCursor() == 25u);
  }
  const auto end = stream.Find(Table(), true);
  BOOST_TEST(end.index == -1);
  BOOST_TEST(end.end == stream.GetText().size());
  BOOST_TEST(stream.GetCursor() == stream.GetText().size());
}

BOOST_AUTO_TEST_CASE(IntegerValues) {
  struct Row {
    const char* text;
    std::int32_t as_int;
    std::int64_t as_int64;
  };
  const Row rows[] = {
      {"7", 7, 7},
      {"-12", -12, -12},
      {"+5", 5, 5},
      {" \t\n\v\f\r42", 42, 42},
      {"12ab", 12, 12},
      {"", 0, 0},
      {"ab", 0, 0},
      {"- 5", 0, 0},
      {"+-5", 0, 0},
      {"0x10", 0, 0},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), -2147483648LL},
      {"2147483648", 0, 2147483648LL},
      {"-2147483649", 0, -2147483649LL},
      {"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", 0, 0},
      {"99999999999999999999999", 0, 0},
      {"000000000000000000000000012", 12, 12},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT("value \"" << row.text << "\"") {
      const std::string text = row.text;
      Stream stream(text);
      BOOST_TEST(stream.ReadInt(text.size()) == row.as_int);
      BOOST_TEST(stream.GetCursor() == text.size());
      Stream again(text);
      BOOST_TEST(again.ReadInt64(text.size()) == row.as_int64);
    }
  }
  // Only the bytes up to the end offset count, and never past the text.
  Stream stream("123456");
  BOOST_TEST(stream.ReadInt(3) == 123);
  BOOST_TEST(stream.ReadInt(100) == 456);
  BOOST_TEST(stream.GetCursor() == 100u);
  BOOST_TEST(stream.ReadInt(200) == 0);
}

BOOST_AUTO_TEST_CASE(Writing) {
  Stream stream;
  stream.Write("n", "");
  BOOST_TEST(stream.GetText().empty());
  stream.Write("n", "ab");
  BOOST_TEST(stream.GetText() == "{n:2}ab");
  stream.WriteRecord("EL", "");
  BOOST_TEST(stream.GetText() == "{n:2}ab{EL:0}");
  stream.Write("v", std::string(1234, '}'));
  BOOST_TEST(stream.GetText().substr(13, 8) == "{v:1234}");
  BOOST_TEST(stream.GetSeparator() == ":");
  BOOST_TEST(stream.GetSlashChar() == '/');
}

BOOST_AUTO_TEST_CASE(WriteThenReadNested) {
  Record inner;
  inner.i = -3;
  inner.n = std::string("}{:\0{i:1}5", 10);
  inner.b = true;
  inner.big = std::numeric_limits<std::int64_t>::min();
  Record outer;
  outer.i = 2147483647;
  outer.n = "outer";
  outer.nested = {inner, inner};
  outer.nested[1].nested = {inner};
  Record read;
  BOOST_TEST(read.fromStream(outer.toStream()));
  BOOST_TEST(read.toStream().GetText() == outer.toStream().GetText());
  BOOST_TEST(read.nested.size() == 2u);
  BOOST_TEST(read.nested[1].nested.size() == 1u);
  BOOST_TEST(read.nested[1].nested[0].n == inner.n);
  BOOST_TEST(read.nested[0].big == inner.big);
}

BOOST_AUTO_TEST_CASE(CopyAndMoveKeepTextAndCursor) {
  Stream stream("{i:1}7{i:1}8");
  stream.Find(Table(), true);
  Stream copy(stream);
  BOOST_TEST(copy.GetCursor() == stream.GetCursor());
  BOOST_TEST(copy.GetText() == stream.GetText());
  Stream moved(std::move(copy));
  BOOST_TEST(moved.GetCursor() == 6u);
  Record record;
  record.fromStream(moved);
  BOOST_TEST(record.i == 8);
  // Sub-streams are owned and deleted through the base.
  std::unique_ptr<Stream::stream_base> empty(stream.CreateEmpty());
  BOOST_TEST(empty->GetText().empty());
}

// Sub-streams and copies share the bytes they read: each must keep its own
// bytes whatever happens to the others.
BOOST_AUTO_TEST_CASE(SharedBytesStayIndependent) {
  auto parent = std::make_unique<Stream>("{s:14}{n:3}abc{i:1}7{i:1}9");
  std::unique_ptr<Stream> sub;
  {
    const auto block = parent->Find(Table(), true);
    sub = block.ReadStream<Stream>();
  }
  Stream copy(*parent);
  parent->Write("n", "appended");  // the writer gets bytes of its own
  BOOST_TEST(copy.GetText() == "{s:14}{n:3}abc{i:1}7{i:1}9");
  BOOST_TEST(copy.GetCursor() == 20u);
  const auto first = sub->Find(Table(), true);
  const std::string_view view = first.ReadView();
  parent.reset();  // the sub-stream outlives its parent
  BOOST_TEST(sub->GetText() == "{n:3}abc{i:1}7");
  BOOST_TEST(view == "abc");  // a view read before GetText stays valid
  Record record;
  sub->Write("i", "5");  // appends to the window's bytes only
  BOOST_TEST(sub->GetText() == "{n:3}abc{i:1}7{i:1}5");
  BOOST_TEST(record.fromStream(Stream(sub->GetText())));
  BOOST_TEST(record.i == 5);
  const auto last = copy.Find(Table(), true);
  BOOST_TEST(copy.ReadInt(last.end) == 9);
}

// A writer handed bytes of its own stream (its text, a view of one of its
// values, a view read from a sub-stream whose parent is gone) writes what a
// copy of them would give, although appending may move or free them.
BOOST_AUTO_TEST_CASE(WritingBytesOfTheStreamItself) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // A stream that alone holds its bytes, and one that reads a window of a
  // parent that is gone.
  const auto whole = [](const std::string& text) { return std::make_unique<Stream>(text); };
  const auto window = [](const std::string& text) {
    auto parent = std::make_unique<Stream>("{s:" + std::to_string(text.size()) + "}" + text);
    const auto block = parent->Find(Table(), true);
    return block.ReadStream<Stream>();
  };
  // Each call writes either bytes of the stream itself or a copy of them
  // taken first, and gives the two streams' texts in that order.
  using Made = std::unique_ptr<Stream>;
  using Texts = std::pair<std::string, std::string>;
  using Call = std::function<Texts(const std::function<Made()>&)>;
  const auto writing = [](auto part, auto write) -> Call {
    return [part, write](const std::function<Made()>& make) {
      const auto [aliased, copied] = tessaron_test::MadeWithPartAndWithCopy(make, part, write);
      return Texts(aliased->GetText(), copied->GetText());
    };
  };
  const auto own_text = [](const Made& s) -> const std::string& { return s->GetText(); };
  const auto own_value = [](const Made& s) { return s->Find(Table(), true).ReadView(); };
  const Call own_text_as_value =
      writing(own_text, [](Made& s, const std::string& text) { s->Write("n", text); });
  const Call own_text_as_key =
      writing(own_text, [](Made& s, const std::string& text) { s->Write(text, "v"); });
  const Call own_value_view =
      writing(own_value, [](Made& s, std::string_view value) { s->WriteRecord("n", value); });
  // GetText gives the window a buffer of its own; the view still points
  // into the parent's, which writing lets go.
  const Call view_read_before_text = writing(own_value, [](Made& s, std::string_view value) {
    s->GetText();
    s->WriteRecord("n", value);
  });
  const struct {
    const char* what;
    std::function<std::unique_ptr<Stream>(const std::string&)> make;
    std::string text;
    Call call;
    std::string expected;
  } rows[] = {
      {"Write(n, GetText())", whole, "{i:1}7", own_text_as_value, "{i:1}7{n:6}{i:1}7"},
      {"Write(n, GetText()) of a long text", whole, "{n:26}" + letters, own_text_as_value,
       "{n:26}" + letters + "{n:32}{n:26}" + letters},
      {"Write(GetText(), v)", whole, "{i:1}7", own_text_as_key, "{i:1}7{{i:1}7:1}v"},
      {"Write(GetText(), v) of a long text", whole, "{n:26}" + letters, own_text_as_key,
       "{n:26}" + letters + "{{n:26}" + letters + ":1}v"},
      {"WriteRecord(n, a value read in place)", whole, "{n:26}" + letters, own_value_view,
       "{n:26}" + letters + "{n:26}" + letters},
      {"WriteRecord(n, a value of a sub-stream)", window, "{n:26}" + letters, own_value_view,
       "{n:26}" + letters + "{n:26}" + letters},
      {"WriteRecord(n, a value read before GetText)", window, "{n:26}" + letters,
       view_read_before_text, "{n:26}" + letters + "{n:26}" + letters},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const auto [aliased, copied] = row.call([&row] { return row.make(row.text); });
      BOOST_TEST(aliased == copied);
      BOOST_TEST(aliased == row.expected);
    }
  }
}

// Copies and sub-streams share their bytes until one is written. One read
// and dropped on one thread while the other writes its own stream: the
// writer may take the bytes over only after the reader's last use of them,
// however the two came to share them (ThreadSanitizer checks the order;
// elsewhere the bytes are compared).
BOOST_AUTO_TEST_CASE(SharedBytesReadAndWrittenOnTwoThreads) {
  const std::string text = "{n:40}" + std::string(40, 'x');
  using Share = std::function<std::unique_ptr<Stream>(Stream & mine)>;
  const struct {
    const char* what;
    Share share;
    std::string read;
  } rows[] = {
      {"a copy", [](Stream& mine) { return std::make_unique<Stream>(mine); }, text},
      {"a copy assigned",
       [](Stream& mine) {
         auto theirs = std::make_unique<Stream>();
         *theirs = mine;
         return theirs;
       },
       text},
      {"a sub-stream", [](Stream& mine) { return mine.Find(Table(), true).ReadStream<Stream>(); },
       std::string(40, 'x')},
      {"the writer assigned a copy",
       [&text](Stream& mine) {
         auto theirs = std::make_unique<Stream>(text);
         mine = *theirs;
         return theirs;
       },
       text},
      {"a copy, the writer moved on twice",
       [](Stream& mine) {
         auto theirs = std::make_unique<Stream>(mine);
         Stream moved(std::move(mine));
         mine = std::move(moved);
         return theirs;
       },
       text},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("the reader holds " << row.what) {
      for (int round = 0; round < 50; ++round) {
        Stream mine(text);
        std::unique_ptr<Stream> theirs = row.share(mine);
        // Relaxed on purpose: the handshake itself must not order the threads.
        std::atomic<bool> dropped{false};
        std::string read;
        std::thread reader([&] {
          read = theirs->GetText();
          theirs.reset();
          dropped.store(true, std::memory_order_relaxed);
        });
        while (!dropped.load(std::memory_order_relaxed)) std::this_thread::yield();
        mine.Write("n", std::string(100, 'y'));  // grows, and so moves, the bytes
        reader.join();
        BOOST_TEST(read == row.read);
        BOOST_TEST(mine.GetText() == text + "{n:100}" + std::string(100, 'y'));
      }
    }
  }
}

// One stream that no thread changes is copied on two threads at once, as
// any value may be; each thread then writes its own copy (ThreadSanitizer
// checks that copying changes nothing the other thread uses unordered).
BOOST_AUTO_TEST_CASE(OneStreamCopiedOnTwoThreads) {
  const std::string text = "{n:40}" + std::string(40, 'x');
  for (int round = 0; round < 50; ++round) {
    const Stream shared(text);
    std::string written[2];
    const auto copy_and_write = [&shared, &written](int which) {
      Stream mine(shared);
      mine.Write("i", std::to_string(which));
      written[which] = mine.GetText();
    };
    std::thread other(copy_and_write, 1);
    copy_and_write(0);
    other.join();
    BOOST_TEST(written[0] == text + "{i:1}0");
    BOOST_TEST(written[1] == text + "{i:1}1");
    BOOST_TEST(shared.GetText() == text);
  }
}

BOOST_AUTO_TEST_CASE(BlockReaders) {
  const auto count_i = [](std::vector<int>& out, bool result) {
    return [&out, result](const Stream::stream_base& sub) {
      out.push_back(static_cast<int>(sub.GetText().size()));
      return result;
    };
  };
  const std::string text = "{n:1}x{s:2}ab{i:1}1{s:3}abc{L:1}5{s:1}a";
  {
    std::vector<int> sizes;
    BlockReader stream(text);
    BOOST_TEST(stream.ReadBlock(Table(), count_i(sizes, false), 3) == false);
    BOOST_TEST(sizes == std::vector<int>({2}));
    BOOST_TEST(stream.GetCursor() == 13u);
    // The next call starts at the cursor.
    BOOST_TEST(stream.ReadBlock(Table(), count_i(sizes, true), 3));
    BOOST_TEST(sizes == std::vector<int>({2, 3}));
    BOOST_TEST(stream.ReadBlock(Table(), count_i(sizes, false), 3) == false);
    BOOST_TEST(stream.ReadBlock(Table(), count_i(sizes, false), 3));  // none follows
    BOOST_TEST(sizes == std::vector<int>({2, 3, 1}));
  }
  {
    std::vector<int> sizes;
    BlockReader stream(text);
    BOOST_TEST(stream.ReadArrayBlock(Table(), count_i(sizes, true), 3));
    BOOST_TEST(sizes == std::vector<int>({2, 3, 1}));
    BOOST_TEST(stream.AtEnd());
  }
  {
    std::vector<int> sizes;
    BlockReader stream(text);
    BOOST_TEST(stream.ReadArrayBlock(Table(), count_i(sizes, false), 3) == false);
    BOOST_TEST(sizes == std::vector<int>({2}));
  }
  {
    std::vector<int> sizes;
    BlockReader stream(text);
    BOOST_TEST(stream.ReadBlockWithCompatibility(Table(), count_i(sizes, false), {0, 4}) == false);
    BOOST_TEST(sizes == std::vector<int>({1}));
    BOOST_TEST(stream.ReadBlockWithCompatibility(Table(), count_i(sizes, false), {0, 4}) == false);
    BOOST_TEST(sizes == std::vector<int>({1, 1}));
    BOOST_TEST(stream.ReadBlockWithCompatibility(Table(), count_i(sizes, false), {0, 4}));
  }
  {
    // A value past the end gives the bytes present; unknown and -1 never match.
    std::vector<int> sizes;
    BlockReader stream("{zz:1}q{abc}{s:50}abc");
    BOOST_TEST(stream.ReadArrayBlock(Table(), count_i(sizes, true), 3));
    BOOST_TEST(sizes == std::vector<int>({3}));
    BlockReader other("{zz:1}q{abc}");
    BOOST_TEST(other.ReadBlock(Table(), count_i(sizes, false), -1));
  }
}

BOOST_AUTO_TEST_CASE(Files) {
  tessaron_test::MappedDrive drive;
  Stream stream;
  stream.Write("n", std::string("a\0b\r\n", 5));
  // Folders of the path are created.
  BOOST_TEST(stream.toFile(std::string("D:\\one\\two\\rec.tml")));
  BOOST_TEST(tessaron_test::ReadFileBytes(drive.dir.File("one/two/rec.tml")) == stream.GetText());
  BOOST_TEST(stream.toFile(std::wstring(L"D:\\w\\rec.tml")));
  BOOST_TEST(!stream.toFile(std::string()));
  BOOST_TEST(!stream.toFile(std::wstring()));

  Stream loaded("{i:1}1");
  loaded.Find(Table(), true);
  BOOST_TEST(loaded.fromFile(std::wstring(L"D:\\one\\two\\rec.tml")));
  BOOST_TEST(loaded.GetText() == stream.GetText());
  BOOST_TEST(loaded.GetCursor() == 0u);

  // A missing file leaves the stream as it was.
  Stream kept("{i:1}1");
  kept.Find(Table(), true);
  BOOST_TEST(!kept.fromFile(std::string("D:\\missing.tml")));
  BOOST_TEST(kept.GetText() == "{i:1}1");
  BOOST_TEST(kept.GetCursor() == 6u);

  // An empty file gives an empty stream.
  tessaron_test::WriteFileBytes(drive.dir.File("empty.tml"), "");
  BOOST_TEST(kept.fromFile(std::string("D:\\empty.tml")));
  BOOST_TEST(kept.GetText().empty());
  BOOST_TEST(kept.GetCursor() == 0u);

  // Replacing an existing file.
  Stream other;
  other.Write("i", "5");
  BOOST_TEST(other.toFile(std::string("D:\\one\\two\\rec.tml")));
  BOOST_TEST(tessaron_test::ReadFileBytes(drive.dir.File("one/two/rec.tml")) == "{i:1}5");
}

BOOST_AUTO_TEST_SUITE_END()
