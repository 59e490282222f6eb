// The binary file handle in its four states: record forms, sticky errors,
// positions, verification against a file beside memory, the refusal of
// unknown modes and the checks of counts read from damaged data.
#include "Types/Base/FileID.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Types/Base/MessageStore.h"
#include "support/LogCapture.h"
#include "support/SelfReference.h"

using tessaron_test::LogCapture;
using tessaron_test::ReadFileBytes;
using tessaron_test::WriteFileBytes;
using TypesDll::VELFileID;

namespace {

// Reads the handle's fields.
struct Handle : VELFileID {
  using VELFileID::operator=;
  using VELFileID::_bError;
  using VELFileID::_bMemory;
  using VELFileID::_bVerify;
  using VELFileID::_nFileID;
  using VELFileID::_nPosition;
  using VELFileID::_pVector;
};

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct HookCalls {
  std::vector<bool> calls;
  HookCalls() {
    VELFileID::_fnSetIoBinErr = [this](bool value) { calls.push_back(value); };
  }
  ~HookCalls() { VELFileID::_fnSetIoBinErr = nullptr; }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(FileIDRecords)

BOOST_FIXTURE_TEST_CASE(TextRecordBytes, LogCapture) {
  struct Row {
    const char* name;
    std::function<bool(VELFileID&)> write;
    std::string bytes;
  };
  std::shared_ptr<char[]> cText(new char[3]{'h', 'i', 0});
  std::shared_ptr<wchar_t[]> wText(new wchar_t[2]{L'\u00e9', 0});
  const Row rows[] = {
      {"empty narrow", [](VELFileID& f) { return f.Write(std::string()); },
       std::string("\0\0\0\0", 4)},
      {"narrow", [](VELFileID& f) { return f.Write(std::string("abc")); },
       std::string("\3\0\0\0abc", 7)},
      {"wide", [](VELFileID& f) { return f.Write(std::wstring(L"abc")); },
       std::string("\3\0\0\0a\0b\0c\0", 10)},
      {"shared narrow", [&](VELFileID& f) { return f.Write(cText); }, std::string("\2\0\0\0hi", 6)},
      {"shared wide", [&](VELFileID& f) { return f.Write(wText); },
       std::string("\1\0\0\0\xE9\0", 6)},
      {"null shared", [](VELFileID& f) { return f.Write(std::shared_ptr<char[]>()); },
       std::string("\0\0\0\0", 4)},
  };
  for (const Row& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      std::vector<std::uint8_t> vector;
      VELFileID file;
      BOOST_TEST(file.Create(nullptr, nullptr, true, &vector));
      BOOST_TEST(row.write(file));
      BOOST_TEST(Bytes(vector) == row.bytes);
      // The file state writes the same bytes.
      VELFileID disk;
      BOOST_REQUIRE(disk.Create("D:\\rec.bin", nullptr, true));
      BOOST_TEST(row.write(disk));
      BOOST_TEST(disk.Close());
      BOOST_TEST(ReadFileBytes(dir.File("rec.bin")) == row.bytes);
    }
  }
}

BOOST_FIXTURE_TEST_CASE(TextsRoundTripThroughAFile, LogCapture) {
  VELFileID out;
  BOOST_REQUIRE(out.Open("D:\\t.bin", VELFileID::eCreate));
  std::shared_ptr<char[]> three(new char[4]{'x', 'y', 'z', 0});
  const std::wstring wide{L'a', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  BOOST_TEST(out.Write(std::string("narrow")));
  BOOST_TEST(out.Write(wide));
  BOOST_TEST(out.Write(three));
  BOOST_TEST(out.Close());

  VELFileID in;
  BOOST_REQUIRE(in.Open("D:\\t.bin", VELFileID::eRead));
  std::string narrow;
  std::wstring wideBack;
  std::shared_ptr<char[]> cBack;
  BOOST_TEST(in.Read(narrow));
  BOOST_TEST(in.Read(wideBack));
  BOOST_TEST(in.Read(cBack));
  BOOST_TEST(narrow == "narrow");
  BOOST_TEST((wideBack == wide));
  BOOST_TEST(std::memcmp(cBack.get(), "xyz", 4) == 0);  // 4 characters, terminated
  BOOST_TEST(in.Close());
}

// A count that the data cannot hold fails the read before anything is
// allocated, leaves the text as it was and makes the error sticky.
BOOST_FIXTURE_TEST_CASE(DamagedCountsAllocateNothing, LogCapture) {
  const std::string huge(
      "\xFF\xFF\xFF\x7F"
      "abc",
      7);
  const std::string beyond("\x08\0\0\0abc", 7);
  for (const std::string& data : {huge, beyond}) {
    Handle memory;
    BOOST_REQUIRE(memory.Open(nullptr, VELFileID::eRead, static_cast<std::uint32_t>(data.size()),
                              data.data()));
    std::string text = "kept";
    BOOST_TEST(!memory.Read(text));
    BOOST_TEST(text == "kept");
    BOOST_TEST(memory._bError);

    WriteFileBytes(dir.File("bad.bin"), data);
    VELFileID file;
    BOOST_REQUIRE(file.Open("D:\\bad.bin", VELFileID::eRead));
    std::wstring wide = L"kept";
    std::shared_ptr<char[]> c;
    BOOST_TEST(!file.Read(wide));
    BOOST_TEST((wide == L"kept"));
    BOOST_TEST(!file.Read(c));
    BOOST_TEST(!c);
    file.Close();
  }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(FileIDStates)

BOOST_FIXTURE_TEST_CASE(FileStateErrorsAreSticky, LogCapture) {
  WriteFileBytes(dir.File("ten.bin"), "0123456789");
  VELFileID file;
  BOOST_REQUIRE(file.Open("D:\\ten.bin", VELFileID::eRead));
  char buffer[16] = {};
  BOOST_TEST(!file.Read(buffer, -1));
  BOOST_TEST(file.Read(buffer, 0));  // a count of 0 passes even now
  BOOST_TEST(!file.Read(buffer, 1));
  BOOST_TEST(!file.Write("x", 1));
  BOOST_TEST(file.GetAndSetPositionTo(0) == -1);
  BOOST_TEST(!file.SetPosition(0));  // the file state keeps the flag
  BOOST_REQUIRE(file.Open("D:\\ten.bin", VELFileID::eRead));
  BOOST_TEST(!file.Read(buffer, 11));  // past the end
  BOOST_TEST(!file.Read(buffer, 1));
  BOOST_REQUIRE(file.Open("D:\\ten.bin", VELFileID::eRead));
  BOOST_TEST(file.Read(buffer, 4));
  BOOST_TEST(std::string(buffer, 4) == "0123");
  BOOST_TEST(file.GetCurrentPosition() == 4);
  BOOST_TEST(file.GetAndSetPositionTo(2) == 10);
  BOOST_TEST(file.SetPosition(8));
  BOOST_TEST(file.Read(buffer, 2));
  BOOST_TEST(std::string(buffer, 2) == "89");
  BOOST_TEST(file.Close());
}

BOOST_FIXTURE_TEST_CASE(MemoryStateAndPositions, LogCapture) {
  const char block[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  Handle memory;
  BOOST_REQUIRE(memory.Open(nullptr, static_cast<VELFileID::eMode>(7), 10, block));
  char buffer[4];
  BOOST_TEST(memory.Read(buffer, 4));
  BOOST_TEST(memory.Read(buffer, 4));
  BOOST_TEST(!memory.Read(buffer, 4));
  BOOST_TEST(!memory.Read(buffer, 1));
  BOOST_TEST(memory.SetPosition(0));
  BOOST_TEST(memory.Read(buffer, 4));
  BOOST_TEST(std::string(buffer, 4) == "abcd");
  BOOST_TEST(memory.GetAndSetPositionTo(2) == 10);
  BOOST_TEST(memory.GetAndSetPositionTo(5) == -1);
  BOOST_TEST(memory._bError);
  BOOST_TEST(memory.SetPosition(11));  // not tested against the size
  BOOST_TEST(memory.GetAndSetPositionTo(1) == -1);
  BOOST_TEST(!memory.SetPosition(-1));
  BOOST_TEST(!memory.Write("x", 1));  // no file beside the block
  BOOST_TEST(memory.Close());         // no line for a block without a file
  BOOST_TEST(MainLog().empty());
}

BOOST_FIXTURE_TEST_CASE(FileBesideMemoryMustAgree, LogCapture) {
  const char block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  WriteFileBytes(dir.File("differs.bin"), "abXdef");
  WriteFileBytes(dir.File("short.bin"), "ab");
  Handle memory;
  BOOST_REQUIRE(memory.Open("D:\\differs.bin", VELFileID::eRead, 6, block));
  BOOST_TEST(memory._bVerify);
  char buffer[6];
  BOOST_TEST(memory.Read(buffer, 2));
  BOOST_TEST(!memory.Read(buffer, 2));
  // A read that disagrees leaves the file's bytes, as a read from the file
  // does; so does a text read.
  BOOST_TEST(std::string(buffer, 2) == "Xd");
  const char record[7] = {3, 0, 0, 0, 'a', 'b', 'c'};
  WriteFileBytes(dir.File("record.bin"), std::string("\x03\0\0\0aXc", 7));
  BOOST_REQUIRE(memory.Open("D:\\record.bin", VELFileID::eRead, 7, record));
  std::string text = "old";
  BOOST_TEST(!memory.Read(text));
  BOOST_TEST(text == "aXc");

  BOOST_REQUIRE(memory.Open("D:\\short.bin", VELFileID::eRead, 6, block));
  BOOST_TEST(memory.Read(buffer, 6));  // the block decides
  BOOST_TEST(std::string(buffer, 6) == "abcdef");

  BOOST_REQUIRE(memory.Open("D:\\missing.bin", VELFileID::eRead, 6, block));
  BOOST_TEST(!memory._bVerify);
  BOOST_TEST(memory.Close());
}

BOOST_FIXTURE_TEST_CASE(VectorStateAppendsAndVerifies, LogCapture) {
  std::vector<std::uint8_t> vector = {'o', 'l', 'd'};
  vector.shrink_to_fit();
  Handle handle;
  BOOST_TEST(handle.Create(nullptr, nullptr, false, &vector));
  BOOST_TEST(vector.capacity() >= 100000u);
  BOOST_TEST(handle.Write("new", 3));
  BOOST_TEST(Bytes(vector) == "oldnew");
  BOOST_TEST(handle.SetPosition(1));
  BOOST_TEST(handle.Write("XY", 2));
  BOOST_TEST(Bytes(vector) == "oXYnew");
  BOOST_TEST(handle.SetPosition(100));  // beyond the vector: the next write fails
  BOOST_TEST(!handle.Write("z", 1));
  BOOST_TEST(!handle.Write("z", 1));
  BOOST_TEST(handle.GetAndSetPositionTo(2) == -1);  // the flag is set
  BOOST_TEST(handle.SetPosition(0));
  BOOST_TEST(handle.GetAndSetPositionTo(2) == 6);
  BOOST_TEST(handle.Write("!", 1));
  BOOST_TEST(Bytes(vector) == "oXYnew!");
  char buffer[1];
  BOOST_TEST(!handle.Read(buffer, 1));  // no file to read from

  BOOST_TEST(handle.Create("D:\\beside.bin", nullptr, true, &vector));
  BOOST_TEST(vector.empty());
  BOOST_TEST(handle._bVerify);
  BOOST_TEST(handle.Write(std::string("both")));
  BOOST_TEST(handle.Close());
  BOOST_TEST(ReadFileBytes(dir.File("beside.bin")) == Bytes(vector));

  BOOST_TEST(handle.Create("D:\\no\\such\\folder.bin", nullptr, true, &vector));
  BOOST_TEST(!handle._bVerify);
  BOOST_TEST(handle.Close());
}

BOOST_FIXTURE_TEST_CASE(OpenModes, LogCapture) {
  HookCalls hook;
  WriteFileBytes(dir.File("full.bin"), "content");
  VELFileID file;
  BOOST_TEST(file.Open("D:\\full.bin", VELFileID::eCreate));
  BOOST_TEST(file.Close());
  BOOST_TEST(ReadFileBytes(dir.File("full.bin")).empty());
  BOOST_TEST(!file.Open("D:\\absent.bin", VELFileID::eReadWrite));
  BOOST_TEST(file.Open(L"D:\\full.bin", VELFileID::eReadWrite));
  BOOST_TEST(file.Write("abc", 3));
  BOOST_TEST(file.Close());
  BOOST_TEST(ReadFileBytes(dir.File("full.bin")) == "abc");
  BOOST_TEST(hook.calls.size() == 3u);

  // An unknown mode is refused with a diagnostic message copied to the log.
  BOOST_TEST(!file.Open("D:\\full.bin", static_cast<VELFileID::eMode>(3)));
  BOOST_TEST(!file.Open(L"D:\\full.bin", static_cast<VELFileID::eMode>(3)));
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 2u);
  BOOST_TEST(lines[0].find(" 64-B5E89FDB-5E2A-4C69-8A10-A7E5DF59D315-0") != std::string::npos);
  BOOST_TEST(lines[1].find(" 64-B5E89FDB-5E2A-4C69-8A10-A7E5DF59D316-0") != std::string::npos);
  BOOST_TEST(lines[0].substr(lines[0].size() - 2) == "-0");  // no value, no ": "
}

BOOST_FIXTURE_TEST_CASE(CloseOfAClosedHandleLogs, LogCapture) {
  VELFileID never;
  BOOST_TEST(!never.Close());
  const auto lines = MainLines();
  BOOST_REQUIRE_EQUAL(lines.size(), 1u);
  BOOST_TEST(lines[0].find("VELFileID::Close - _nFileID is -1 !") != std::string::npos);
}

BOOST_FIXTURE_TEST_CASE(CreateKeepsABackup, LogCapture) {
  HookCalls hook;
  WriteFileBytes(dir.File("plan.dwg"), "before");
  VELFileID file;
  char backup[64] = "junk";
  BOOST_TEST(file.Create("D:\\plan.dwg", backup, true));
  BOOST_TEST(std::string(backup) == "D:\\plan.dw$");
  BOOST_TEST(ReadFileBytes(dir.File("plan.dw$")) == "before");
  BOOST_TEST(file.Write(std::string("after")));
  BOOST_TEST(file.Close());
  BOOST_TEST(hook.calls == std::vector<bool>({false, false}));

  wchar_t wideBackup[64] = L"junk";
  BOOST_TEST(file.Create(L"D:\\new.bin", wideBackup, true));
  BOOST_TEST(wideBackup[0] == 0);  // nothing existed to back up
  BOOST_TEST(file.Close());
  BOOST_TEST(!file.Create("D:\\no\\such\\x.bin", nullptr, true));
}

// Bytes of the handle's own vector written through it again (a record
// copied within the vector) act as a copy of them would, although the
// vector may grow and move, or the places overlap.
BOOST_FIXTURE_TEST_CASE(WritingBytesOfItsOwnVector, LogCapture) {
  const struct {
    const char* what;
    std::size_t size;       // the vector's bytes before the write
    std::int64_t position;  // where the write goes
    std::size_t from;       // where in the vector the written bytes start
    std::size_t count;
  } rows[] = {
      {"the whole vector appended, past its capacity", 100000, 100000, 0, 100000},
      {"a record copied to a later, overlapping place", 40, 8, 0, 32},
      {"a record copied to an earlier, overlapping place", 40, 0, 8, 32},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      using Bytes = std::vector<std::uint8_t>;
      Bytes start(row.size);
      for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<std::uint8_t>(i % 251);
      const auto [aliased, copied] = tessaron_test::WithPartAndWithCopy(
          start, [](const Bytes& vector) -> const Bytes& { return vector; },
          [&row](Bytes& vector, const Bytes& bytes) {
            Handle handle;
            BOOST_REQUIRE(handle.Create(nullptr, nullptr, false, &vector));
            BOOST_REQUIRE(handle.SetPosition(row.position));
            BOOST_TEST(handle.Write(bytes.data() + row.from, row.count));
          });
      BOOST_TEST((aliased == copied));
    }
  }
}

// A read into the memory block itself acts as the same read from a copy of
// the block: a text read into the text or array that holds the block (the
// text changes only after the block is read), bytes read to a place that
// overlaps the block, also with a file beside the block that agrees with it.
BOOST_FIXTURE_TEST_CASE(ReadingIntoItsOwnBlock, LogCapture) {
  const std::string narrow = "a record read into its own block";
  std::vector<std::uint8_t> narrow_record;
  std::vector<std::uint8_t> wide_record;
  {
    VELFileID out;
    out.Create(nullptr, nullptr, true, &narrow_record);
    BOOST_REQUIRE(out.Write(narrow));
    out.Create(nullptr, nullptr, true, &wide_record);
    BOOST_REQUIRE(out.Write(std::wstring(narrow.begin(), narrow.end())));
  }
  const std::string record = Bytes(narrow_record);
  const auto size = static_cast<std::uint32_t>(record.size());
  WriteFileBytes(dir.File("beside.bin"), record);
  // What a read left: its result and the characters it read into.
  const auto left = [](bool ok, const auto* begin, std::size_t count) {
    std::string text = ok ? "true: " : "false: ";
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(begin[i]);
    return text;
  };
  // Bytes read to `to` from `from` in a buffer that holds the record at
  // `from`, the file `beside` opened beside the block when not empty.
  const auto overlapping = [&](std::size_t from, std::size_t to, const char* beside) {
    return [&, from, to, beside](bool own) {
      std::string buffer(record.size() + 3, ' ');
      buffer.replace(from, record.size(), record);
      const std::string copy = buffer;
      VELFileID file;
      BOOST_REQUIRE(file.Open(beside, VELFileID::eRead, size, (own ? buffer : copy).data() + from));
      const bool ok = file.Read(&buffer[to], static_cast<std::int32_t>(size));
      return left(ok, buffer.data(), buffer.size());
    };
  };
  const struct {
    const char* what;
    std::function<std::string(bool own)> read;
  } rows[] = {
      {"a narrow text read into the text that is the block",
       [&](bool own) {
         std::string text = record;
         const std::string copy = text;
         VELFileID file;
         BOOST_REQUIRE(file.Open("", VELFileID::eRead, size, (own ? text : copy).data()));
         const bool ok = file.Read(text);
         return left(ok, text.data(), text.size());
       }},
      {"a wide text read into the text whose units hold the block",
       [&](bool own) {
         std::wstring text(wide_record.size() / sizeof(wchar_t) + 1, L'\0');
         std::memcpy(text.data(), wide_record.data(), wide_record.size());
         const std::wstring copy = text;
         VELFileID file;
         BOOST_REQUIRE(file.Open("", VELFileID::eRead,
                                 static_cast<std::uint32_t>(wide_record.size()),
                                 (own ? text : copy).data()));
         const bool ok = file.Read(text);
         return left(ok, text.data(), text.size());
       }},
      {"a shared narrow text read into the pointer that holds the block",
       [&](bool own) {
         std::shared_ptr<char[]> text(new char[record.size()]);
         std::memcpy(text.get(), record.data(), record.size());
         const std::string copy = record;
         VELFileID file;
         BOOST_REQUIRE(file.Open("", VELFileID::eRead, size, own ? text.get() : copy.data()));
         const bool ok = file.Read(text);
         return left(ok, text.get(), std::strlen(text.get()));
       }},
      {"a shared wide text read into the pointer that holds the block",
       [&](bool own) {
         std::shared_ptr<wchar_t[]> text(new wchar_t[wide_record.size()]);
         std::memcpy(text.get(), wide_record.data(), wide_record.size());
         const std::vector<std::uint8_t> copy = wide_record;
         VELFileID file;
         BOOST_REQUIRE(file.Open("", VELFileID::eRead,
                                 static_cast<std::uint32_t>(wide_record.size()),
                                 own ? static_cast<const void*>(text.get()) : copy.data()));
         const bool ok = file.Read(text);
         return left(ok, text.get(), std::wcslen(text.get()));
       }},
      {"bytes read to a later, overlapping place", overlapping(0, 3, "")},
      {"bytes read to an earlier, overlapping place", overlapping(3, 0, "")},
      {"bytes read to an overlapping place, an agreeing file beside the block",
       overlapping(0, 3, "D:\\beside.bin")},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.what) {
      const std::string from_copy = row.read(false);
      BOOST_TEST(from_copy.rfind("true: ", 0) == 0u);
      BOOST_TEST(row.read(true) == from_copy);
    }
  }
}

// One buffer passed as both the path and the backup name: the file at the
// path is backed up and created, although the backup name is cleared first
// and then receives the backup's path.
BOOST_FIXTURE_TEST_CASE(CreateWithOneBufferForPathAndBackupName, LogCapture) {
  WriteFileBytes(dir.File("same.dwg"), "before");
  VELFileID file;
  char both[64] = "D:\\same.dwg";
  BOOST_TEST(file.Create(both, both, true));
  BOOST_TEST(std::string(both) == "D:\\same.dw$");
  BOOST_TEST(file.Write("after", 5));
  BOOST_TEST(file.Close());
  BOOST_TEST(ReadFileBytes(dir.File("same.dwg")) == "after");
  BOOST_TEST(ReadFileBytes(dir.File("same.dw$")) == "before");

  WriteFileBytes(dir.File("wide.dwg"), "before");
  wchar_t wide[64] = L"D:\\wide.dwg";
  BOOST_TEST(file.Create(wide, wide, true));
  BOOST_TEST(std::wstring(wide) == L"D:\\wide.dw$");
  BOOST_TEST(file.Write("after", 5));
  BOOST_TEST(file.Close());
  BOOST_TEST(ReadFileBytes(dir.File("wide.dwg")) == "after");
  BOOST_TEST(ReadFileBytes(dir.File("wide.dw$")) == "before");
}

BOOST_FIXTURE_TEST_CASE(AssignAndSaveToShareTheDescriptor, LogCapture) {
  WriteFileBytes(dir.File("shared.bin"), "xyz");
  const int fd = ::open(dir.File("shared.bin").c_str(), O_RDONLY);
  BOOST_REQUIRE(fd >= 0);
  Handle first;
  first = fd;
  BOOST_TEST(first._nFileID == fd);
  Handle second;
  first.saveTo(second);
  char c;
  BOOST_TEST(second.Read(&c, 1));
  BOOST_TEST(first.Read(&c, 1));
  BOOST_TEST(c == 'y');  // one descriptor, one position
  BOOST_TEST(second.Close());
  first = -1;
  BOOST_TEST(first._nFileID == -1);
}

BOOST_AUTO_TEST_SUITE_END()
