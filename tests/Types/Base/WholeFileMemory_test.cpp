// Whole-file reading and writing when memory runs out: one allocation of a
// call made to fail, or every allocation beyond a budget of bytes; the call
// gives its failure result and leaves the file as it was.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "Types/Base/File.h"
#include "support/FailingAllocations.h"
#include "support/MappedDrive.h"

using tessaron_test::FailEachAllocation;
using tessaron_test::FailingAllocations;
using TypesDll::File;

namespace {

struct DriveFixture : tessaron_test::MappedDrive {
  bool Has(const std::string& name) const { return boost::filesystem::exists(dir.File(name)); }
  // Every entry of the folder: a failed save must leave no temporary.
  int Entries() const {
    int count = 0;
    for (boost::filesystem::directory_iterator it(dir.path()), end; it != end; ++it) ++count;
    return count;
  }
};

// Paths, made before any allocation is made to fail.
const std::string kPath = "D:\\f.txt";
const std::wstring kWidePath = L"D:\\f.txt";
const std::wstring kWideOther = L"D:\\a.txt";
const std::wstring kWideCached = L"D:\\c.txt";
const std::string kOld = "old content";
const std::string kNew = "the new content";
const std::wstring kNewWide = L"the new content";
const std::string kNewWideBytes = std::string("t\0h\0e\0 \0n\0e\0w\0 \0c\0o\0n\0t\0e\0n\0t\0", 30);

}  // namespace

BOOST_FIXTURE_TEST_SUITE(WholeFileMemory, DriveFixture)

// Each save gives true with the new content, or false with the old content
// and no temporary file left; a new file is made whole or not at all.
BOOST_AUTO_TEST_CASE(SavesWhoseAllocationsFail) {
  const struct {
    const char* form;
    std::function<bool()> save;
    const std::string& saved;
  } saves[] = {
      {"narrow path, narrow text", [] { return File::save_to_file(kPath, kNew, true); }, kNew},
      {"narrow path, wide text", [] { return File::save_to_file(kPath, kNewWide, true); },
       kNewWideBytes},
      {"wide path, narrow text", [] { return File::save_to_file(kWidePath, kNew, true); }, kNew},
      {"wide path, wide text", [] { return File::save_to_file(kWidePath, kNewWide, true); },
       kNewWideBytes},
      {"narrow path, bytes",
       [] { return File::save_to_file(kPath, kNew.data(), kNew.size(), true); }, kNew},
      {"wide path, bytes",
       [] { return File::save_to_file(kWidePath, kNew.data(), kNew.size(), true); }, kNew},
  };
  for (const auto& save : saves) {
    BOOST_TEST_CONTEXT(save.form) {
      FailEachAllocation([this] { Write("f.txt", kOld); }, save.save,
                         [this, &save](bool ok, bool failed) {
                           BOOST_TEST(Read("f.txt") == (ok ? save.saved : kOld));
                           BOOST_TEST(Entries() == 1);
                           if (!failed) BOOST_TEST(ok);
                         });
      // A new file, also through a name with a second link.
      FailEachAllocation([this] { ::unlink(dir.File("f.txt").c_str()); }, save.save,
                         [this, &save](bool ok, bool failed) {
                           BOOST_TEST(Has("f.txt") == ok);
                           if (ok) BOOST_TEST(Read("f.txt") == save.saved);
                           BOOST_TEST(Entries() == (ok ? 1 : 0));
                           if (!failed) BOOST_TEST(ok);
                         });
      FailEachAllocation(
          [this] {
            Write("f.txt", kOld);
            ::unlink(dir.File("g.txt").c_str());
            BOOST_REQUIRE_EQUAL(::link(dir.File("f.txt").c_str(), dir.File("g.txt").c_str()), 0);
          },
          save.save,
          [this, &save](bool ok, bool failed) {
            BOOST_TEST(Read("f.txt") == (ok ? save.saved : kOld));
            BOOST_TEST(Read("g.txt") == (ok ? save.saved : kOld));
            if (!failed) BOOST_TEST(ok);
          });
      ::unlink(dir.File("g.txt").c_str());
    }
  }
}

// Each load gives true with the whole content, or false with an empty text
// (the byte form: a null or partly filled array).
BOOST_AUTO_TEST_CASE(LoadsWhoseAllocationsFail) {
  Write("f.txt", kNewWideBytes);
  const auto prepare = [] {};
  std::string text;
  std::wstring wide;
  const auto text_check = [&text](bool ok, bool failed) {
    BOOST_TEST(text == (ok ? kNewWideBytes : std::string()));
    if (!failed) BOOST_TEST(ok);
  };
  const auto wide_check = [&wide](bool ok, bool failed) {
    BOOST_TEST(wide == (ok ? kNewWide : std::wstring()));
    if (!failed) BOOST_TEST(ok);
  };
  FailEachAllocation(
      prepare, [&] { return File::load_file(kPath, text); }, text_check);
  FailEachAllocation(
      prepare, [&] { return File::load_file(kWidePath, text); }, text_check);
  FailEachAllocation(
      prepare, [&] { return File::load_file(kPath, wide); }, wide_check);
  FailEachAllocation(
      prepare, [&] { return File::load_file(kWidePath, wide); }, wide_check);

  char* buffer = nullptr;
  std::uint64_t count = 0;
  for (bool wide_path : {false, true}) {
    BOOST_TEST_CONTEXT("bytes, wide path " << wide_path) {
      FailEachAllocation(
          prepare,
          [&] {
            return wide_path ? File::load_file(kWidePath, buffer, count)
                             : File::load_file(kPath, buffer, count);
          },
          [&](bool ok, bool failed) {
            if (ok) BOOST_TEST(std::string(buffer, count) == kNewWideBytes);
            delete[] buffer;
            buffer = nullptr;
            if (!failed) BOOST_TEST(ok);
          });
    }
  }
}

// The other operations give their failure result: an appended file keeps its
// old content (and a missing one is not made), a comparison is false.
BOOST_AUTO_TEST_CASE(OtherOperationsWhoseAllocationsFail) {
  FailEachAllocation([this] { Write("f.txt", kOld); },
                     [] { return File::append_to_file("D:\\f.txt", kNew); },
                     [this](bool ok, bool failed) {
                       BOOST_TEST(Read("f.txt") == (ok ? kOld + "\n" + kNew : kOld));
                       if (!failed) BOOST_TEST(ok);
                     });
  FailEachAllocation([this] { ::unlink(dir.File("f.txt").c_str()); },
                     [] { return File::append_to_file("D:\\f.txt", kNew); },
                     [this](bool ok, bool failed) {
                       BOOST_TEST(Has("f.txt") == ok);
                       if (!failed) BOOST_TEST(ok);
                     });
  Write("a.txt", kNew);
  Write("b.txt", kNew);
  const auto must_succeed = [](bool ok, bool failed) {
    if (!failed) BOOST_TEST(ok);
  };
  FailEachAllocation([] {}, [] { return File::compare_content("D:\\a.txt", "D:\\b.txt"); },
                     must_succeed);
  FailEachAllocation([] {}, [] { return File::get_size(std::string("D:\\a.txt")) == 15; },
                     must_succeed);
  FailEachAllocation([] {}, [] { return File::get_size(kWideOther) == 15; }, must_succeed);
  FailEachAllocation([] {}, [] { return File::get_last_modify(std::string("D:\\a.txt")) > 0; },
                     must_succeed);
  FailEachAllocation([] {}, [] { return File::get_last_modify(kWideOther) > 0; }, must_succeed);
  FailEachAllocation([] {}, [] { return File::is_newer("D:\\a.txt", "D:\\missing.txt"); },
                     must_succeed);
  FailEachAllocation([] {}, [] { return File::is_contains("D:\\a.txt", "new c+", 0); },
                     must_succeed);
  FailEachAllocation([] {}, [] { return File::is_requested_version("1.2.3", "1.2.4"); },
                     must_succeed);
  FailEachAllocation([] {}, [] { return File::get_version(kWideOther).empty(); },
                     [](bool ok, bool) { BOOST_TEST(ok); });
  FailEachAllocation([] {},
                     [] {
                       FILE* stream = nullptr;
                       const int error = File::open_file(&stream, "D:\\a.txt", "rb");
                       if (stream != nullptr) std::fclose(stream);
                       BOOST_TEST((error == 0 || error == ENOMEM), "error " << error);
                       return error == 0;
                     },
                     must_succeed);
}

// Each cached load gives the whole content, or an empty text or null (the
// size untouched) and stores nothing: the next load reads the file afresh.
// Once when every run finds the file changed, once when it finds it cached:
// then a failed load keeps the entry, whose bytes a caller may still hold,
// and never reads the file again while its time stays the same.
BOOST_AUTO_TEST_CASE(CachedLoadsWhoseAllocationsFail) {
  long seconds = 1000000;
  const auto write = [this, &seconds](const std::string& content) {
    Write("c.txt", content);
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(dir.File("c.txt").c_str(), times);
  };
  const auto change = [&] {
    ++seconds;
    write(kNew);
  };
  std::string text;
  std::uint64_t size = 0;
  const char* bytes = nullptr;
  const auto text_form = [&] {
    text = File::cached_load(kWideCached);
    return text == kNew;
  };
  const auto pointer_form = [&] {
    bytes = File::cached_load(kWideCached, size);
    return bytes != nullptr && std::string_view(bytes, size) == kNew;
  };
  const auto text_check = [&text](bool ok, bool failed) {
    if (!ok) BOOST_TEST(text.empty(), "gave \"" << text << "\"");
    if (!failed) BOOST_TEST(ok);
  };
  const auto pointer_check = [&bytes, &size](bool ok, bool failed) {
    if (!ok && bytes != nullptr) BOOST_ERROR("gave \"" << std::string_view(bytes, size) << "\"");
    if (!ok) BOOST_TEST(size == 7u);
    if (!failed) BOOST_TEST(ok);
  };
  for (const bool cached : {false, true}) {
    BOOST_TEST_CONTEXT((cached ? "cached" : "changed")) {
      if (cached) {
        change();
        BOOST_TEST(File::cached_load(kWideCached) == kNew);
        write(kOld);  // the same time: the cached content stays the answer
      }
      const auto prepare = [&] {
        if (!cached) change();
        text = "stale";
        size = 7;
      };
      FailEachAllocation(prepare, text_form, text_check);
      FailEachAllocation(prepare, pointer_form, pointer_check);
    }
  }
}

// A file whose content fits in memory once but not twice: the operations
// that need a second copy give false and leave the files as they were, and
// those that need none still work.
BOOST_AUTO_TEST_CASE(OneCopyFitsTwoDoNot) {
  constexpr long long kSize = 4 << 20;
  const std::string content(kSize, 'x');
  Write("big.txt", content);
  Write("old.txt", kOld);
  const std::wstring wide(kSize / 2, L'x');
  {
    std::wstring loaded = L"old";
    const FailingAllocations failing(FailingAllocations::kBeyond, kSize + kSize / 2);
    bool ok = true;
    BOOST_CHECK_NO_THROW(ok = File::load_file(std::string("D:\\big.txt"), loaded));
    BOOST_TEST(!ok);
    BOOST_TEST(loaded.empty());
    BOOST_TEST(FailingAllocations::Failed());
  }
  {
    std::string loaded;
    const FailingAllocations failing(FailingAllocations::kBeyond, kSize + kSize / 2);
    BOOST_TEST(File::load_file(std::wstring(L"D:\\big.txt"), loaded));
    BOOST_TEST(loaded.size() == content.size());
  }
  {
    const FailingAllocations failing(FailingAllocations::kBeyond, kSize + kSize / 2);
    bool found = false;
    BOOST_CHECK_NO_THROW(found = File::is_contains("D:\\big.txt", "^x+$", 0));
    BOOST_TEST(found);
  }
  {
    const FailingAllocations failing(FailingAllocations::kBeyond, kSize / 2);
    bool ok = true;
    BOOST_CHECK_NO_THROW(ok = File::save_to_file(std::wstring(L"D:\\old.txt"), wide, true));
    BOOST_TEST(!ok);
    BOOST_CHECK_NO_THROW(ok = File::save_to_file(std::string("D:\\old.txt"), wide, true));
    BOOST_TEST(!ok);
    BOOST_CHECK_NO_THROW(ok = File::append_to_file("D:\\old.txt", content));
    BOOST_TEST(!ok);
    BOOST_TEST(FailingAllocations::Failed());
  }
  BOOST_TEST(Read("old.txt") == kOld);
  BOOST_TEST(Entries() == 2);
  {
    const FailingAllocations failing(FailingAllocations::kBeyond, kSize / 2);
    BOOST_TEST(File::save_to_file(std::wstring(L"D:\\old.txt"), content, true));
  }
  BOOST_TEST(Read("old.txt").size() == content.size());
}

BOOST_AUTO_TEST_SUITE_END()
