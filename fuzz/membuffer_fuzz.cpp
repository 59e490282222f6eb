// Arbitrary records for every memory-buffer reader. The first input byte is
// the length of a script; each script byte picks a reader (and for blobs the
// count asked for); the rest of the input is the buffer's contents.
// Invariants: nothing crashes or reads outside the buffer; each reader
// agrees with a model of the record rules on the bytes it was given: what it
// gives, whether it succeeds and where the read position ends (a failed read
// moves nothing, except that a blob whose stored count differs from the one
// asked for moves past its count); no text is longer than the bytes that
// were left; and every text and blob read back, written again with add,
// reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Types/Base/MemBuffer.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Item {
  int kind;  // 0 blob, 1 narrow text
  std::string bytes;
};

// A plain-value read: succeeds with the next sizeof(T) bytes when they are
// there, else fails and moves nothing.
template <typename T>
void CheckValue(const TypesDll::MEMBuffer& buffer, const uint8_t* contents, std::size_t size,
                uint64_t& position) {
  T value{};
  const bool ok = buffer.get(value);
  Require(ok == (size - position >= sizeof(T)));
  if (!ok) return;
  Require(std::memcmp(&value, contents + position, sizeof(T)) == 0);
  position += sizeof(T);
}

// A text record: a 32-bit byte count and that many bytes, all there.
bool ModelText(const uint8_t* contents, std::size_t size, uint64_t position, uint32_t& count) {
  if (size - position < 4) return false;
  std::memcpy(&count, contents + position, 4);
  return size - position - 4 >= count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::size_t script_size = data[0];
  if (script_size > size - 1) script_size = size - 1;
  const uint8_t* script = data + 1;
  const uint8_t* contents = script + script_size;
  const std::size_t contents_size = size - 1 - script_size;

  TypesDll::MEMBuffer buffer;
  buffer.setBuffer(contents, contents_size);
  uint64_t position = 0;  // where the model says the next read starts

  std::vector<Item> items;
  for (std::size_t i = 0; i < script_size; ++i) {
    const uint64_t left = contents_size - position;
    switch (script[i] % 8) {
      case 0:
      case 7: {
        // Small counts, often the stored one when the script asks for it.
        uint64_t stored = 0;
        if (left >= 8) std::memcpy(&stored, contents + position, 8);
        uint64_t count = script[i] % 8 == 7 ? stored : script[i] >> 3;
        if (count > 64) count = 64;
        unsigned char blob[64];
        const bool ok = buffer.get(blob, count);
        if (left < 8 || (stored == count && left - 8 < count)) {
          Require(!ok);
        } else if (stored != count) {
          Require(!ok);
          position += 8;
        } else {
          Require(ok);
          Require(std::memcmp(blob, contents + position + 8, count) == 0);
          items.push_back({0, std::string(reinterpret_cast<char*>(blob), count)});
          position += 8 + count;
        }
        break;
      }
      case 1: {
        std::string text = "unchanged";
        uint32_t count = 0;
        const bool expected = ModelText(contents, contents_size, position, count);
        Require(buffer.get(text) == expected);
        if (expected) {
          Require(text.size() == count);
          Require(std::memcmp(text.data(), contents + position + 4, count) == 0);
          items.push_back({1, text});
          position += 4 + uint64_t{count};
        } else {
          Require(text == "unchanged");
        }
        break;
      }
      case 2: {
        std::wstring text = L"unchanged";
        uint32_t count = 0;
        const bool expected = ModelText(contents, contents_size, position, count);
        Require(buffer.get(text) == expected);
        if (expected) {
          Require(text.size() == count / 2);
          const uint8_t* units = contents + position + 4;
          for (std::size_t u = 0; u < text.size(); ++u) {
            Require(static_cast<uint32_t>(text[u]) ==
                    (units[2 * u] | static_cast<uint32_t>(units[2 * u + 1]) << 8));
          }
          position += 4 + uint64_t{count};
        } else {
          Require(text == L"unchanged");
        }
        break;
      }
      case 3:
        CheckValue<uint8_t>(buffer, contents, contents_size, position);
        break;
      case 4:
        CheckValue<uint32_t>(buffer, contents, contents_size, position);
        break;
      case 5:
        CheckValue<int64_t>(buffer, contents, contents_size, position);
        break;
      default:
        CheckValue<double>(buffer, contents, contents_size, position);
        break;
    }
  }
  // The read position is where the model says: what is left to read is
  // exactly the rest of the contents.
  for (uint64_t at = position; at < contents_size; ++at) {
    uint8_t byte = 0;
    Require(buffer.get(byte) && byte == contents[at]);
  }
  uint8_t past = 0;
  Require(!buffer.get(past));

  // What was read, written again, reads back the same.
  TypesDll::MEMBuffer copy;
  for (const Item& item : items) {
    if (item.kind == 0) {
      copy.add(item.bytes.data(), item.bytes.size());
    } else {
      copy.add(item.bytes);
    }
  }
  TypesDll::MEMBuffer reader(copy);
  for (const Item& item : items) {
    if (item.kind == 0) {
      std::string back(item.bytes.size(), '\0');
      Require(reader.get(back.empty() ? nullptr : &back[0], back.size()));
      Require(back == item.bytes);
    } else {
      std::string back;
      Require(reader.get(back));
      Require(back == item.bytes);
    }
  }
  Require(!reader.get(past));
  return 0;
}
