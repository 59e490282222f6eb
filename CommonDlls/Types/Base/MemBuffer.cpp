/*
 * Implements the buffer's owned storage and its records. Copies go through CopyOf, and writers
 * make room with requiredEmptySpace before copying at the length. Readers check remaining() before
 * moving the mutable read position. clear and setBuffer reset that position to 0, and swap
 * exchanges it along with the bytes.
 */
#include "Types/Base/MemBuffer.h"

#include <new>
#include <utility>

namespace TypesDll {
namespace {

constexpr uint64_t kFirstCapacity = 1024;

unsigned char* CopyOf(const void* data, uint64_t count) {
  // A count above size_t, as on a 32-bit build, throws instead of truncating the allocation size.
  if (count > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  auto* bytes = new unsigned char[static_cast<std::size_t>(count)];
  std::memcpy(bytes, data, static_cast<std::size_t>(count));
  return bytes;
}

}  // namespace

MEMBuffer::MEMBuffer(const MEMBuffer& other)
    : buffer(other.length != 0 ? CopyOf(other.buffer, other.length) : nullptr),
      capacity(other.length),
      length(other.length) {}

MEMBuffer::~MEMBuffer() { delete[] buffer; }

void MEMBuffer::clear() {
  delete[] buffer;
  buffer = nullptr;
  capacity = 0;
  length = 0;
  readPosition = 0;
}

void MEMBuffer::setBuffer(const void* data, uint64_t count) {
  clear();
  // A null or empty input leaves buffer null, and requiredEmptySpace then always allocates.
  if (data == nullptr || count == 0) return;
  buffer = CopyOf(data, count);
  capacity = count;
  length = count;
}

MEMBuffer& MEMBuffer::operator=(const MEMBuffer& other) {
  // Copied apart before it is swapped in, so a failed allocation leaves this
  // buffer as it was; the old bytes go with the local.
  if (this == &other) return *this;
  MEMBuffer copy(other);
  swap(copy);
  return *this;
}

void MEMBuffer::swap(MEMBuffer& other) noexcept {
  std::swap(buffer, other.buffer);
  std::swap(capacity, other.capacity);
  std::swap(length, other.length);
  std::swap(readPosition, other.readPosition);
}

uint64_t MEMBuffer::getNewSize() const {
  if (capacity == 0) return kFirstCapacity;
  // Doubling saturates at the 64-bit maximum instead of wrapping, for example 1024 to 2048.
  return capacity > std::numeric_limits<uint64_t>::max() / 2 ? std::numeric_limits<uint64_t>::max()
                                                             : capacity * 2;
}

bool MEMBuffer::requiredEmptySpace(uint64_t count) {
  if (buffer != nullptr && capacity - length >= count) return true;
  if (count > std::numeric_limits<uint64_t>::max() - length) throw std::bad_alloc();
  uint64_t new_capacity = getNewSize();
  // For length 1000, capacity 1024 and count 5000, doubling gives 2048 with only 1048 bytes free,
  // so the capacity becomes exactly 6000.
  if (new_capacity - length < count) new_capacity = length + count;
  if (new_capacity > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  // Value-initialised: the bytes past the length stay zero.
  auto* bytes = new unsigned char[static_cast<std::size_t>(new_capacity)]();
  // The whole old capacity is copied, so bytes past the length stay zero in the new block.
  if (buffer != nullptr) std::memcpy(bytes, buffer, static_cast<std::size_t>(capacity));
  delete[] buffer;
  buffer = bytes;
  capacity = new_capacity;
  return true;
}

bool MEMBuffer::add(const void* data, uint64_t count) {
  if (data == nullptr && count != 0) return false;
  // The 8-byte count goes first, and a zero count ends the record there.
  requiredEmptySpace(sizeof count);
  std::memcpy(buffer + length, &count, sizeof count);
  length += sizeof count;
  if (count == 0) return true;
  requiredEmptySpace(count);
  std::memcpy(buffer + length, data, static_cast<std::size_t>(count));
  length += count;
  return true;
}

bool MEMBuffer::get(void* destination, uint64_t count) const {
  uint64_t stored = 0;
  if (remaining() < sizeof stored) return false;
  std::memcpy(&stored, buffer + readPosition, sizeof stored);
  // A matching count whose bytes are not all there moves nothing. A differing count still moves
  // the position past the stored count before the false.
  if (stored == count && remaining() - sizeof stored < count) return false;
  readPosition += sizeof stored;
  if (stored != count) return false;
  if (count != 0) std::memcpy(destination, buffer + readPosition, static_cast<std::size_t>(count));
  readPosition += count;
  return true;
}

const unsigned char* MEMBuffer::takeTextRecord(uint32_t& size) const {
  if (remaining() < sizeof size) return nullptr;
  std::memcpy(&size, buffer + readPosition, sizeof size);
  // This cannot underflow, since at least 4 bytes were just checked. With 10 bytes left and size
  // 8, 6 < 8 gives null.
  if (remaining() - sizeof size < size) return nullptr;
  const unsigned char* bytes = buffer + readPosition + sizeof size;
  readPosition += sizeof size + uint64_t{size};
  return bytes;
}

bool MEMBuffer::get(std::string& text) const {
  uint32_t size = 0;
  const unsigned char* bytes = takeTextRecord(size);
  if (bytes == nullptr) return false;
  text.assign(reinterpret_cast<const char*>(bytes), size);
  return true;
}

bool MEMBuffer::get(std::wstring& text) const {
  uint32_t size = 0;
  const unsigned char* units = takeTextRecord(size);
  if (units == nullptr) return false;
  // Two little-endian bytes per unit; an odd last byte is passed over.
  std::wstring result(size / 2, L'\0');
  for (std::size_t i = 0; i < result.size(); ++i) {
    // The bytes 0x41 0x00 decode to L'A'. A size of 5 decodes two units.
    result[i] = static_cast<wchar_t>(units[2 * i] | (units[2 * i + 1] << 8));
  }
  text.swap(result);
  return true;
}

}  // namespace TypesDll
