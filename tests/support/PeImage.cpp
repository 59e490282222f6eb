/*
 * Writes a minimal PE image into a zeroed buffer. Headers go at fixed offsets, and one section's
 * raw data starts at kSectionRaw. That section holds a three-level resource tree and a version
 * block, with ImageLayout values placed into the matching fields. ImageOfVersion packs four 16-bit
 * numbers into the two file-version words.
 */
#include "support/PeImage.h"

#include <cstring>

namespace tessaron_test {

void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Low half first: 0x12345678 stored at 10 puts 78, 56, 34, 12 in bytes 10 to 13.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

constexpr std::uint32_t kSectionRva = 0x1000;
// The version block sits 0x60 into the section, just past the eight-byte data entry at 0x50.
constexpr std::size_t kVersionInfo = kSectionRaw + 0x60;

std::vector<unsigned char> BuildImage(const ImageLayout& layout) {
  // The buffer ends exactly at the 92-byte version block: 0x260 + 92 = 700 bytes, so b.size() -
  // kSectionRaw = 188 is the section's size.
  std::vector<unsigned char> b(kVersionInfo + 92, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPeHeader);
  b[kPeHeader] = 'P';
  b[kPeHeader + 1] = 'E';
  std::size_t coff = kPeHeader + 4;
  std::uint16_t optional_size = layout.pe32_plus ? 240 : 224;
  Put16(b, coff, layout.pe32_plus ? 0x8664 : 0x14C);
  Put16(b, coff + 2, 1);  // sections
  Put16(b, coff + 16, optional_size);
  std::size_t optional = coff + 20;
  Put16(b, optional, layout.pe32_plus ? 0x20B : 0x10B);
  // pe32_plus changes the optional header's size and where its data directories start; the section
  // header follows straight after the optional header.
  std::size_t directories = optional + (layout.pe32_plus ? 112 : 96);
  Put32(b, directories - 4, 16);
  // The third eight-byte directory entry gets the section's RVA and size.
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
  if (layout.named_entry_first) {
    Put16(b, r + 12, 1);
    Put32(b, r + 16, 0x80000000u | 0x50);  // a name, pointing at unused bytes
    Put32(b, r + 20, 0x80000000u | 0x20);
  }
  Put16(b, r + 14, 1);
  // A named entry first takes the first eight-byte slot, pushing the typed entry to r + 24.
  std::size_t entry = r + 16 + (layout.named_entry_first ? 8 : 0);
  Put32(b, entry, layout.resource_type);
  Put32(b, entry + 4, 0x80000000u | 0x20);
  Put16(b, r + 0x20 + 14, 1);
  Put32(b, r + 0x20 + 16, 1);
  Put32(b, r + 0x20 + 20, 0x80000000u | 0x38);
  Put16(b, r + 0x38 + 14, 1);
  Put32(b, r + 0x38 + 16, 0x409);
  Put32(b, r + 0x38 + 20, 0x50);
  // The data entry gives the version block's RVA, 0x1000 + 0x60 = 0x1060, and its 92-byte size.
  Put32(b, r + 0x50, kSectionRva + static_cast<std::uint32_t>(kVersionInfo - kSectionRaw));
  Put32(b, r + 0x54, 92);

  std::size_t v = kVersionInfo;
  Put16(b, v, 92);
  Put16(b, v + 2, layout.value_length);
  const char key[] = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < sizeof key; ++i) Put16(b, v + 6 + 2 * i, key[i]);
  // The key's 16 UTF-16 units, NUL included, end at v + 38; the fixed block starts at v + 40.
  std::size_t fixed = v + 40;
  Put32(b, fixed, layout.signature);
  Put32(b, fixed + 4, 0x00010000);
  Put32(b, fixed + 8, layout.file_ms);
  Put32(b, fixed + 12, layout.file_ls);
  Put32(b, fixed + 16, layout.product_ms);
  Put32(b, fixed + 20, layout.product_ls);
  return b;
}

std::string ImageOfVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                           std::uint16_t revision) {
  ImageLayout layout;
  // ImageOfVersion(1, 2, 3, 4) gives file_ms 0x00010002 and file_ls 0x00030004.
  layout.file_ms = (static_cast<std::uint32_t>(major) << 16) | minor;
  layout.file_ls = (static_cast<std::uint32_t>(build) << 16) | revision;
  std::vector<unsigned char> image = BuildImage(layout);
  return std::string(image.begin(), image.end());
}

}  // namespace tessaron_test
