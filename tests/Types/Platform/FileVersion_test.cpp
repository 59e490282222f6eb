// The file version read from a PE image's own bytes, over a small image built
// here: a DOS stub, PE headers, one resource section holding a version
// resource, and helpers that break one thing each.
#include "Types/Platform/FileVersion.h"

#include <boost/test/unit_test.hpp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Types/Base/File.h"
#include "Types/Platform/PathMapper.h"
#include "support/Scratch.h"

namespace {

struct ImageSpec {
  bool pe32_plus = true;
  std::uint32_t file_ms = 0x00010002;  // 1.2
  std::uint32_t file_ls = 0x00030004;  // 3.4
  std::uint32_t product_ms = 0x00090008;
  std::uint32_t product_ls = 0x00070006;
  std::uint32_t signature = 0xFEEF04BD;
  std::uint16_t value_length = 52;
  std::uint32_t resource_type = 16;
  bool named_entry_first = false;
};

void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Offsets of the parts the corruption tests aim at.
constexpr std::size_t kPeHeader = 0x40;
constexpr std::size_t kSectionRaw = 0x200;
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::size_t kVersionInfo = kSectionRaw + 0x60;

std::vector<unsigned char> BuildImage(const ImageSpec& spec = ImageSpec()) {
  std::vector<unsigned char> b(kVersionInfo + 92, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPeHeader);
  b[kPeHeader] = 'P';
  b[kPeHeader + 1] = 'E';
  std::size_t coff = kPeHeader + 4;
  std::uint16_t optional_size = spec.pe32_plus ? 240 : 224;
  Put16(b, coff, spec.pe32_plus ? 0x8664 : 0x14C);
  Put16(b, coff + 2, 1);  // sections
  Put16(b, coff + 16, optional_size);
  std::size_t optional = coff + 20;
  Put16(b, optional, spec.pe32_plus ? 0x20B : 0x10B);
  std::size_t directories = optional + (spec.pe32_plus ? 112 : 96);
  Put32(b, directories - 4, 16);
  Put32(b, directories + 2 * 8, kSectionRva);
  Put32(b, directories + 2 * 8 + 4, static_cast<std::uint32_t>(b.size() - kSectionRaw));
  std::size_t section = optional + optional_size;
  std::memcpy(&b[section], ".rsrc", 5);
  Put32(b, section + 8, static_cast<std::uint32_t>(b.size() - kSectionRaw));
  Put32(b, section + 12, kSectionRva);
  Put32(b, section + 16, static_cast<std::uint32_t>(b.size() - kSectionRaw));
  Put32(b, section + 20, kSectionRaw);

  // Type directory (optionally a named entry first), name and language
  // directories, the data entry, then VS_VERSIONINFO.
  std::size_t r = kSectionRaw;
  if (spec.named_entry_first) {
    Put16(b, r + 12, 1);
    Put32(b, r + 16, 0x80000000u | 0x50);  // a name, pointing at unused bytes
    Put32(b, r + 20, 0x80000000u | 0x20);
  }
  Put16(b, r + 14, 1);
  std::size_t entry = r + 16 + (spec.named_entry_first ? 8 : 0);
  Put32(b, entry, spec.resource_type);
  Put32(b, entry + 4, 0x80000000u | 0x20);
  Put16(b, r + 0x20 + 14, 1);
  Put32(b, r + 0x20 + 16, 1);
  Put32(b, r + 0x20 + 20, 0x80000000u | 0x38);
  Put16(b, r + 0x38 + 14, 1);
  Put32(b, r + 0x38 + 16, 0x409);
  Put32(b, r + 0x38 + 20, 0x50);
  Put32(b, r + 0x50, kSectionRva + static_cast<std::uint32_t>(kVersionInfo - kSectionRaw));
  Put32(b, r + 0x54, 92);

  std::size_t v = kVersionInfo;
  Put16(b, v, 92);
  Put16(b, v + 2, spec.value_length);
  const char key[] = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < sizeof key; ++i) Put16(b, v + 6 + 2 * i, key[i]);
  std::size_t fixed = v + 40;
  Put32(b, fixed, spec.signature);
  Put32(b, fixed + 4, 0x00010000);
  Put32(b, fixed + 8, spec.file_ms);
  Put32(b, fixed + 12, spec.file_ls);
  Put32(b, fixed + 16, spec.product_ms);
  Put32(b, fixed + 20, spec.product_ls);
  return b;
}

bool Parse(const std::vector<unsigned char>& bytes, std::uint64_t* version) {
  return platform::ParseFileVersion(bytes.data(), bytes.size(), version);
}

}  // namespace

BOOST_AUTO_TEST_SUITE(FileVersion)

BOOST_AUTO_TEST_CASE(ReadsTheFileVersionNotTheProductVersion) {
  for (bool plus : {true, false}) {
    BOOST_TEST_CONTEXT("PE32+ " << plus) {
      ImageSpec spec;
      spec.pe32_plus = plus;
      std::uint64_t version = 0;
      BOOST_TEST(Parse(BuildImage(spec), &version));
      BOOST_TEST(version == 0x0001000200030004ull);
    }
  }
  ImageSpec named;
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
  auto with = [](auto change) {
    ImageSpec spec;
    change(spec);
    return BuildImage(spec);
  };
  auto flipped = [](std::size_t at) {
    std::vector<unsigned char> b = BuildImage();
    b[at] ^= 0xFF;
    return b;
  };
  std::vector<unsigned char> huge_offset = BuildImage();
  Put32(huge_offset, 0x3C, 0xFFFFFFF0u);
  std::vector<unsigned char> many_entries = BuildImage();
  Put16(many_entries, kSectionRaw + 12, 0xFFFF);
  Put16(many_entries, kSectionRaw + 14, 0xFFFF);
  std::vector<unsigned char> data_outside = BuildImage();
  Put32(data_outside, kSectionRaw + 0x50, 0x7FFFFFFF);
  const Fault faults[] = {
      {"no MZ", flipped(0)},
      {"no PE signature", flipped(kPeHeader)},
      {"PE offset beyond the file", huge_offset},
      {"unknown optional-header magic", flipped(kPeHeader + 24)},
      {"wrong fixed-info signature", with([](ImageSpec& s) { s.signature = 0xFEEF04BC; })},
      {"empty fixed info", with([](ImageSpec& s) { s.value_length = 0; })},
      {"short fixed info", with([](ImageSpec& s) { s.value_length = 51; })},
      {"no version resource", with([](ImageSpec& s) { s.resource_type = 3; })},
      {"entry counts beyond the file", many_entries},
      {"data outside every section", data_outside},
      {"empty file", {}},
      {"text file", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Fault& fault : faults) {
    BOOST_TEST_CONTEXT(fault.name) {
      std::uint64_t version = 0;
      BOOST_TEST(!Parse(fault.bytes, &version));
    }
  }
}

BOOST_AUTO_TEST_CASE(EveryCutIsRefused) {
  std::vector<unsigned char> image = BuildImage();
  for (std::size_t size = 0; size < image.size(); ++size) {
    BOOST_TEST_CONTEXT("cut at " << size) {
      std::vector<unsigned char> cut(image.begin(), image.begin() + static_cast<long>(size));
      std::uint64_t version = 0;
      BOOST_TEST(!Parse(cut, &version));
    }
  }
}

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

  ImageSpec wide;
  wide.file_ms = 0xFFFF0000;
  wide.file_ls = 0x0000FFFF;
  image = BuildImage(wide);
  tessaron_test::WriteFileBytes(dir.File("big.dll"), std::string(image.begin(), image.end()));
  BOOST_TEST(TypesDll::File::get_version(folder + L"\\big.dll") == "65535.0.0.65535");
}

BOOST_AUTO_TEST_SUITE_END()
