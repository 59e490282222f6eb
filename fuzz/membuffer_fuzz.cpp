// Arbitrary records for every memory-buffer reader. The first input byte is
// the length of a script; each script byte picks a reader (and for blobs the
// count asked for); the rest of the input is the buffer's contents.
// Invariants: nothing crashes or reads outside the buffer; the read position
// never passes the length; a failed read moves nothing (a blob whose stored
// count differs from the one asked for moves past its count only); no text
// read is longer than the bytes that were left; and every text and blob read
// back, written again with add, reads back the same.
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
  Require(buffer.getLength() == contents_size);

  std::vector<Item> items;
  for (std::size_t i = 0; i < script_size; ++i) {
    const uint64_t before = buffer.getReadPosition();
    const uint64_t left = buffer.getLength() - before;
    bool ok = false;
    switch (script[i] % 8) {
      case 0:
      case 7: {
        // Small counts, often the stored one when the script asks for it.
        uint64_t count = script[i] >> 3;
        if (script[i] % 8 == 7 && left >= 8) std::memcpy(&count, buffer.getBuffer() + before, 8);
        if (count > 64) count = 64;
        unsigned char blob[64];
        ok = buffer.get(blob, count);
        if (ok) {
          Require(buffer.getReadPosition() == before + 8 + count);
          items.push_back({0, std::string(reinterpret_cast<char*>(blob), count)});
        } else {
          uint64_t after = buffer.getReadPosition();
          Require(after == before || after == before + 8);
        }
        break;
      }
      case 1: {
        std::string text = "unchanged";
        ok = buffer.get(text);
        if (ok) {
          Require(text.size() + 4 <= left);
          items.push_back({1, text});
        } else {
          Require(text == "unchanged");
        }
        break;
      }
      case 2: {
        std::wstring text = L"unchanged";
        ok = buffer.get(text);
        if (ok) {
          Require(text.size() * 2 + 4 <= left);
          for (wchar_t unit : text) Require(static_cast<uint32_t>(unit) <= 0xFFFF);
        } else {
          Require(text == L"unchanged");
        }
        break;
      }
      case 3: {
        uint8_t v = 0;
        ok = buffer.get(v);
        break;
      }
      case 4: {
        uint32_t v = 0;
        ok = buffer.get(v);
        break;
      }
      case 5: {
        int64_t v = 0;
        ok = buffer.get(v);
        break;
      }
      default: {
        double v = 0;
        ok = buffer.get(v);
        break;
      }
    }
    Require(buffer.getReadPosition() <= buffer.getLength());
    if (!ok && script[i] % 8 != 0 && script[i] % 8 != 7) {
      Require(buffer.getReadPosition() == before);
    }
  }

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
  Require(reader.getReadPosition() == reader.getLength());
  return 0;
}
