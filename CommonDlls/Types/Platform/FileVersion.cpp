#include "Types/Platform/internal/FileVersion.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Types/Platform/internal/NoWaitOpen.h"

namespace platform {
namespace {

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::size_t kFixedInfoSize = 52;
// "VS_VERSION_INFO" with its terminator, in UTF-16 units.
constexpr std::size_t kVersionKeyUnits = 16;
// Resource trees here are three levels deep (type, name, language); a deeper
// chain of subdirectories is malformed.
constexpr int kResourceLevels = 3;

// Reads bytes at file offsets; false when any of them is missing.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool Read(std::uint64_t offset, void* out, std::size_t size) const = 0;

  bool U16(std::uint64_t offset, std::uint16_t* value) const {
    unsigned char b[2];
    if (!Read(offset, b, 2)) return false;
    *value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(std::uint64_t offset, std::uint32_t* value) const {
    unsigned char b[4];
    if (!Read(offset, b, 4)) return false;
    *value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
             static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
};

class MemorySource : public Source {
 public:
  MemorySource(const void* bytes, std::size_t size)
      : bytes_(static_cast<const unsigned char*>(bytes)), size_(size) {}
  bool Read(std::uint64_t offset, void* out, std::size_t size) const override {
    if (offset > size_ || size > size_ - offset) return false;
    if (size != 0) std::memcpy(out, bytes_ + offset, size);
    return true;
  }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
};

class FileSource : public Source {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  bool Read(std::uint64_t offset, void* out, std::size_t size) const override {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
      if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
      ssize_t got = pread(fd_, p, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      offset += static_cast<std::uint64_t>(got);
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

struct Section {
  std::uint32_t virtual_address;
  std::uint32_t virtual_size;
  std::uint32_t raw_size;
  std::uint32_t raw_offset;
};

// The file offset of the relative virtual address `rva`, which must lie in
// the raw data of the section that holds it.
bool RvaToOffset(const Source& source, std::uint64_t sections, std::uint16_t count,
                 std::uint32_t rva, std::uint64_t* offset) {
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint64_t at = sections + 40u * i;
    Section s{};
    if (!source.U32(at + 8, &s.virtual_size) || !source.U32(at + 12, &s.virtual_address) ||
        !source.U32(at + 16, &s.raw_size) || !source.U32(at + 20, &s.raw_offset)) {
      return false;
    }
    std::uint64_t span = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
    if (rva < s.virtual_address || rva - s.virtual_address >= span) continue;
    std::uint32_t delta = rva - s.virtual_address;
    if (delta >= s.raw_size) return false;
    *offset = static_cast<std::uint64_t>(s.raw_offset) + delta;
    return true;
  }
  return false;
}

// The offset (relative to the resource section) that the entry of `wanted`
// id points to in the directory at `directory`; with `any` the first entry.
bool FindEntry(const Source& source, std::uint64_t base, std::uint32_t directory,
               std::uint32_t wanted, bool any, std::uint32_t* target) {
  std::uint16_t named = 0;
  std::uint16_t ids = 0;
  if (!source.U16(base + directory + 12, &named) || !source.U16(base + directory + 14, &ids)) {
    return false;
  }
  std::uint32_t total = static_cast<std::uint32_t>(named) + ids;
  // Named entries come first; an id entry is wanted, a name entry is taken
  // only when any entry will do.
  for (std::uint32_t i = 0; i < total; ++i) {
    std::uint64_t entry = base + directory + 16 + 8ull * i;
    std::uint32_t name = 0;
    std::uint32_t offset = 0;
    if (!source.U32(entry, &name) || !source.U32(entry + 4, &offset)) return false;
    if (any || (i >= named && name == wanted)) {
      *target = offset;
      return true;
    }
  }
  return false;
}

bool ParseImage(const Source& source, std::uint64_t* version) {
  unsigned char mz[2];
  std::uint32_t pe_offset = 0;
  if (!source.Read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z' || !source.U32(0x3C, &pe_offset)) {
    return false;
  }
  unsigned char signature[4];
  if (!source.Read(pe_offset, signature, 4) || std::memcmp(signature, "PE\0\0", 4) != 0) {
    return false;
  }
  std::uint64_t coff = static_cast<std::uint64_t>(pe_offset) + 4;
  std::uint16_t section_count = 0;
  std::uint16_t optional_size = 0;
  std::uint16_t magic = 0;
  if (!source.U16(coff + 2, &section_count) || !source.U16(coff + 16, &optional_size) ||
      !source.U16(coff + 20, &magic)) {
    return false;
  }
  std::uint64_t optional = coff + 20;
  // The data directories of PE32 and PE32+ images; the resource table is
  // the third.
  std::uint64_t count_at = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
  if (count_at == 0) return false;
  std::uint32_t directory_count = 0;
  if (!source.U32(optional + count_at, &directory_count) || directory_count < 3) return false;
  std::uint64_t resource_entry = optional + count_at + 4 + 2 * 8;
  if (resource_entry + 8 > optional + optional_size) return false;
  std::uint32_t resource_rva = 0;
  std::uint32_t resource_size = 0;
  if (!source.U32(resource_entry, &resource_rva) ||
      !source.U32(resource_entry + 4, &resource_size) || resource_rva == 0 || resource_size == 0) {
    return false;
  }
  std::uint64_t sections = optional + optional_size;
  std::uint64_t base = 0;
  if (!RvaToOffset(source, sections, section_count, resource_rva, &base)) return false;

  // Type 16, then the first name, then the first language.
  std::uint32_t node = 0;
  for (int level = 0; level < kResourceLevels; ++level) {
    std::uint32_t target = 0;
    if (!FindEntry(source, base, node, kVersionResourceType, level > 0, &target)) return false;
    bool last = level == kResourceLevels - 1;
    if (((target & kSubdirectoryBit) != 0) == last) return false;
    node = target & ~kSubdirectoryBit;
  }
  std::uint32_t data_rva = 0;
  std::uint32_t data_size = 0;
  if (!source.U32(base + node, &data_rva) || !source.U32(base + node + 4, &data_size)) return false;
  std::uint64_t data = 0;
  if (!RvaToOffset(source, sections, section_count, data_rva, &data)) return false;

  // VS_VERSIONINFO: length, value length, type, the key, padding to 32 bits,
  // then the fixed file information as its value.
  std::uint16_t length = 0;
  std::uint16_t value_length = 0;
  if (!source.U16(data, &length) || !source.U16(data + 2, &value_length)) return false;
  std::uint64_t value = (6 + 2 * kVersionKeyUnits + 3) & ~std::uint64_t{3};
  if (value_length < kFixedInfoSize || value + kFixedInfoSize > length ||
      value + kFixedInfoSize > data_size) {
    return false;
  }
  // The whole fixed file information must be there, not only the fields
  // read from it.
  unsigned char fixed[kFixedInfoSize];
  if (!source.Read(data + value, fixed, sizeof fixed)) return false;
  MemorySource block(fixed, sizeof fixed);
  std::uint32_t fixed_signature = 0;
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  if (!block.U32(0, &fixed_signature) || fixed_signature != kFixedInfoSignature ||
      !block.U32(8, &high) || !block.U32(12, &low)) {
    return false;
  }
  *version = static_cast<std::uint64_t>(high) << 32 | low;
  return true;
}

}  // namespace

bool ParseFileVersion(const void* bytes, std::size_t size, std::uint64_t* version) {
  if (bytes == nullptr || version == nullptr) return false;
  return ParseImage(MemorySource(bytes, size), version);
}

bool ReadFileVersion(const std::string& native_path, std::uint64_t* version) {
  if (version == nullptr || native_path.empty()) return false;
  // Only a regular file can be an image; a named pipe or device under the
  // name must not hang the caller.
  int fd = OpenForReadingNoWait(native_path);
  if (fd < 0) return false;
  bool found = ParseImage(FileSource(fd), version);
  close(fd);
  return found;
}

}  // namespace platform
