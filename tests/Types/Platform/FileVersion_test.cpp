// The file version read from a PE image's own bytes, over the small image of
// the test support, and helpers that break one thing each.
#include "Types/Platform/internal/FileVersion.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"
#include "support/PeImage.h"
#include "support/Scratch.h"

namespace {

using tessaron_test::BuildImage;
using tessaron_test::ImageLayout;
using tessaron_test::kPeHeader;
using tessaron_test::kSectionRaw;
using tessaron_test::Put16;
using tessaron_test::Put32;

// Wraps ParseFileVersion over a vector's bytes and length. The empty-file case below passes a
// vector with size 0, which must give false.
bool Parse(const std::vector<unsigned char>& bytes, std::uint64_t* version) {
  return platform::ParseFileVersion(bytes.data(), bytes.size(), version);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(FileVersion)

BOOST_AUTO_TEST_CASE(ReadsTheFileVersionNotTheProductVersion) {
  // The same layout is built with pe32_plus on and off. The optional header differs between the
  // two forms, yet both must give the same version.
  for (bool plus : {true, false}) {
    BOOST_TEST_CONTEXT("PE32+ " << plus) {
      ImageLayout layout;
      layout.pe32_plus = plus;
      std::uint64_t version = 0;
      BOOST_TEST(Parse(BuildImage(layout), &version));
      BOOST_TEST(version == 0x0001000200030004ull);
    }
  }
  // With named_entry_first set in the layout, the image must still give the same version.
  ImageLayout named;
  named.named_entry_first = true;
  std::uint64_t version = 0;
  BOOST_TEST(Parse(BuildImage(named), &version));
  BOOST_TEST(version == 0x0001000200030004ull);
}

BOOST_AUTO_TEST_CASE(EachFaultGivesNoVersion) {
  struct Fault {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // `with` builds an image from a default layout changed by one lambda. `flipped` inverts one byte
  // of the default image. Each fault therefore differs from a good image in a single respect.
  auto with = [](auto change) {
    ImageLayout layout;
    change(layout);
    return BuildImage(layout);
  };
  auto flipped = [](std::size_t at) {
    std::vector<unsigned char> b = BuildImage();
    b[at] ^= 0xFF;
    return b;
  };
  // Offset 0x3C of the MZ header holds the offset of the PE header. 0xFFFFFFF0 points far past the
  // file, and adding even a small header size to it nears 32-bit overflow.
  std::vector<unsigned char> huge_offset = BuildImage();
  Put32(huge_offset, 0x3C, 0xFFFFFFF0u);
  std::vector<unsigned char> many_entries = BuildImage();
  // In a resource directory the named and id entry counts sit at offsets 12 and 14. Setting both
  // to 0xFFFF claims far more entries than the file holds.
  Put16(many_entries, kSectionRaw + 12, 0xFFFF);
  Put16(many_entries, kSectionRaw + 14, 0xFFFF);
  std::vector<unsigned char> data_outside = BuildImage();
  // The word at kSectionRaw + 0x50 is set to 0x7FFFFFFF. That address falls in no section, so it
  // must be refused rather than read.
  Put32(data_outside, kSectionRaw + 0x50, 0x7FFFFFFF);
  const Fault faults[] = {
      {"no MZ", flipped(0)},
      {"no PE signature", flipped(kPeHeader)},
      {"PE offset beyond the file", huge_offset},
      {"unknown optional-header magic", flipped(kPeHeader + 24)},
      {"wrong fixed-info signature", with([](ImageLayout& s) { s.signature = 0xFEEF04BC; })},
      {"empty fixed info", with([](ImageLayout& s) { s.value_length = 0; })},
      {"short fixed info", with([](ImageLayout& s) { s.value_length = 51; })},
      {"no version resource", with([](ImageLayout& s) { s.resource_type = 3; })},
      {"entry counts beyond the file", many_entries},
      {"data outside every section", data_outside},
      {"empty file", {}},
      {"text file", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'}},
  };
  // Only the false return is checked; what `version` holds after a failure is not.
  for (const Fault& fault : faults) {
    BOOST_TEST_CONTEXT(fault.name) {
      std::uint64_t version = 0;
      BOOST_TEST(!Parse(fault.bytes, &version));
    }
  }
}

// Every prefix, from 0 bytes to one short of the whole image, must fail. So each read is
// bounds-checked, and even the image's last byte is needed for a version.
BOOST_AUTO_TEST_CASE(EveryCutIsRefused) {
  std::vector<unsigned char> image = BuildImage();
  for (std::size_t size = 0; size < image.size(); ++size) {
    BOOST_TEST_CONTEXT("cut at " << size) {
      // The size is cast to long to serve as an iterator offset.
      std::vector<unsigned char> cut(image.begin(), image.begin() + static_cast<long>(size));
      std::uint64_t version = 0;
      BOOST_TEST(!Parse(cut, &version));
    }
  }
}

// A version-bearing image gives dotted text through File::get_version. A text file, a missing path
// and a folder all give the empty string.
BOOST_AUTO_TEST_CASE(GetVersionOfFiles) {
  tessaron_test::ScratchDir dir;
  std::vector<unsigned char> image = BuildImage();
  tessaron_test::WriteFileBytes(dir.File("tool.exe"), std::string(image.begin(), image.end()));
  tessaron_test::WriteFileBytes(dir.File("notes.txt"), "no resources here");
  std::wstring folder = platform::FromNativePathW(dir.path());
  BOOST_TEST(TypesDll::File::get_version(folder + L"\\tool.exe") == "1.2.3.4");
  BOOST_TEST(TypesDll::File::get_version(folder + L"\\notes.txt") == "");
  BOOST_TEST(TypesDll::File::get_version(folder + L"\\missing.exe") == "");
  BOOST_TEST(TypesDll::File::get_version(folder) == "");  // a folder

  // Each 32-bit half splits into its high then low 16 bits: 0xFFFF0000 gives 65535.0 and
  // 0x0000FFFF gives 0.65535. Each part prints as unsigned decimal.
  ImageLayout wide;
  wide.file_ms = 0xFFFF0000;
  wide.file_ls = 0x0000FFFF;
  image = BuildImage(wide);
  tessaron_test::WriteFileBytes(dir.File("big.dll"), std::string(image.begin(), image.end()));
  BOOST_TEST(TypesDll::File::get_version(folder + L"\\big.dll") == "65535.0.0.65535");
}

BOOST_AUTO_TEST_SUITE_END()
