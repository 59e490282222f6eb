// A growable byte buffer of compact binary records: writers append records
// at the write end, readers take them from the read position in the order
// they were written. The buffer knows nothing of the records' meaning.
//
// Record forms (little-endian, no terminators, padding or alignment):
//   blob         64-bit byte count, then the bytes       add(data, n) / get(data, n)
//   narrow text  32-bit byte count, then the bytes       add(string)  / get(string)
//   wide text    32-bit byte count (2 per unit), then    (no writer)  / get(wstring)
//                the UTF-16 units
//   plain value  the value's bytes                       add(value)   / get(value)
//
// Reads never go past the written length: a read that does not fit gives
// false and leaves the read position and its destination as they were, and
// a count read from the buffer is checked against the bytes left before
// anything is allocated. The one exception is a blob whose stored count is
// not the count asked for: that read gives false after the read position has
// moved past the stored count. A caller gives up on a buffer after the first
// false.
//
// Writes fail only when memory runs out (std::bad_alloc). Growth is 1024
// bytes first, then doubling, or exactly what one large record needs.
//
// One thread at a time: reading through a const buffer moves its read
// position, so two readers of one buffer must not run at once.
#ifndef TYPES_BASE_MEMBUFFER_H_
#define TYPES_BASE_MEMBUFFER_H_

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "Types/TypesExport.h"

namespace TypesDll {

class TYPES_API MEMBuffer {
 public:
  MEMBuffer() = default;
  // A copy holds the other's written bytes, with the capacity equal to the
  // length and the read position 0 (as operator=).
  MEMBuffer(const MEMBuffer& other);
  virtual ~MEMBuffer();

  // Releases the bytes; everything returns to 0.
  void clear();
  // Replaces the contents by a copy of `count` bytes at `data`; capacity and
  // length become `count`, the read position 0. A null `data` leaves the
  // buffer cleared.
  void setBuffer(const void* data, uint64_t count);
  // Copies the other's written bytes; capacity and length become its length,
  // the read position 0. Assigning a buffer to itself does nothing; a failed
  // copy (std::bad_alloc) leaves this buffer as it was.
  MEMBuffer& operator=(const MEMBuffer& other);
  // Exchanges bytes, capacity, length and read position with `other`.
  void swap(MEMBuffer& other) noexcept;

  // Appends a blob record: the 64-bit count, then `count` bytes at `data`.
  bool add(const void* data, uint64_t count);
  // Reads a blob record holding exactly `count` bytes into `destination`.
  bool get(void* destination, uint64_t count) const;
  // Reads a narrow-text record into `text`.
  bool get(std::string& text) const;
  // Reads a wide-text record into `text`; an odd last byte is passed over.
  bool get(std::wstring& text) const;

  // Appends a narrow-text record. Gives false, writing nothing, for a text
  // whose length does not fit the 32-bit count.
  bool add(const std::string& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) return false;
    uint32_t size = static_cast<uint32_t>(text.size());
    requiredEmptySpace(uint64_t{size} + sizeof size);
    std::memcpy(buffer + length, &size, sizeof size);
    length += sizeof size;
    if (size != 0) std::memcpy(buffer + length, text.data(), size);
    length += size;
    return true;
  }

  // Appends the bytes of a plain value (a number, bool, byte or other
  // trivially copyable value).
  template <typename T>
  bool add(const T& value) {
    static_assert(std::is_trivially_copyable<T>::value && !std::is_pointer<T>::value &&
                      !std::is_array<T>::value,
                  "MEMBuffer stores plain values only");
    requiredEmptySpace(sizeof(T));
    std::memcpy(buffer + length, &value, sizeof(T));
    length += sizeof(T);
    return true;
  }

  // The bytes between the read position and the write end: what readers
  // check a count read from the buffer against before allocating for it.
  uint64_t remaining() const { return length - readPosition; }

  // Reads a plain value written by add(value).
  template <typename T>
  bool get(T& value) const {
    static_assert(std::is_trivially_copyable<T>::value && !std::is_pointer<T>::value &&
                      !std::is_array<T>::value,
                  "MEMBuffer reads plain values only");
    if (remaining() < sizeof(T)) return false;
    std::memcpy(&value, buffer + readPosition, sizeof(T));
    readPosition += sizeof(T);
    return true;
  }

 private:
  // The capacity doubled, or 1024 for an empty buffer.
  uint64_t getNewSize() const;
  // Makes room for `count` more bytes after the length; throws
  // std::bad_alloc when that cannot be had.
  bool requiredEmptySpace(uint64_t count);
  // Takes a text record's 32-bit byte count and gives where its bytes start;
  // the read position moves past the whole record. Gives null, moving
  // nothing, when the count or the bytes it announces are not all there.
  const unsigned char* takeTextRecord(uint32_t& size) const;

  unsigned char* buffer = nullptr;  // owned; bytes past the length are zero
  uint64_t capacity = 0;
  uint64_t length = 0;
  mutable uint64_t readPosition = 0;
};

}  // namespace TypesDll

#endif  // TYPES_BASE_MEMBUFFER_H_
