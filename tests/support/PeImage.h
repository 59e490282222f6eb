// A small PE image built in memory for the tests of file versions: a DOS
// stub, PE headers, one resource section holding a version resource. The
// layout fields choose the version numbers and break one thing each.
#ifndef TESTS_SUPPORT_PEIMAGE_H_
#define TESTS_SUPPORT_PEIMAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaron_test {

struct ImageLayout {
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

// Offsets of the parts the corruption tests aim at.
constexpr std::size_t kPeHeader = 0x40;
constexpr std::size_t kSectionRaw = 0x200;

// Little-endian stores into `b` at `at`.
void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v);
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v);

std::vector<unsigned char> BuildImage(const ImageLayout& layout = ImageLayout());

// The image of file version major.minor.build.revision, as file bytes.
std::string ImageOfVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                           std::uint16_t revision);

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_PEIMAGE_H_
