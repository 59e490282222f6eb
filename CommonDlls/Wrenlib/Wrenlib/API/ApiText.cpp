/*
 * Serializes the API response structures to compact JSON text by appending to a caller's string,
 * without building a JSON tree. String, Number and Bool write single values. The Write overloads
 * write each DTO as an object with its keys in sorted order, and WriteArray joins elements with
 * commas and calls Write on each, so nested arrays such as a building's levels come out inline.
 * The write_json overloads are the entry points, and they only append to the string. Strings are
 * escaped and ill-formed UTF-8 is replaced, so the output is valid JSON.
 */
#include "Wrenlib/API/internal/ApiText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace API {
namespace json_text {
namespace {

// Bytes a string can copy as they are: printable ASCII but '"' and '\'.
constexpr std::array<bool, 256> PlainBytes() {
  std::array<bool, 256> plain{};
  // Only 0x20 to 0x7F can be marked. Bytes below 0x20 need escaping and bytes from 0x80 up go
  // through the UTF-8 check, so both stay false.
  for (int b = 0x20; b < 0x80; ++b) plain[b] = b != '"' && b != '\\';
  return plain;
}
constexpr std::array<bool, 256> kPlain = PlainBytes();

constexpr char kReplacement[] = "\xEF\xBF\xBD";

void Escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      static const char kHex[] = "0123456789abcdef";
      const char escaped[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      out.append(escaped, sizeof escaped);
      return;
    }
  }
}

// Length of the well-formed UTF-8 sequence at text[i] (lead byte >= 0x80),
// or 0 with `*bad` set to the bytes that one U+FFFD replaces: the lead and
// the continuation bytes that fit it, as the Unicode standard's table 3-7
// and nlohmann's decoder have it.
std::size_t Sequence(const std::string& text, std::size_t i, std::size_t* bad) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t need;
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0, 0xC1 and bytes from 0xF5 up can only start overlong or out-of-range forms. Like stray
  // continuation bytes 0x80 to 0xBF, they fall to the else branch with bad = 1.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // E0 needs a second byte of at least A0 to exclude overlong forms, and ED caps it at 9F to
    // exclude surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    // F0 needs at least 90 to exclude overlong forms, and F4 caps at 8F so nothing goes past
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const std::size_t at = i + k;
    // When the text ends early, the lead byte and the k-1 continuation bytes present are replaced
    // as one.
    if (at >= text.size()) {
      *bad = k;
      return 0;
    }
    const auto c = static_cast<unsigned char>(text[at]);
    // Only the first continuation byte has the narrowed range; later ones only need the 10xxxxxx
    // pattern. A failure at k means bytes i to i+k-1 fit so far, so E2 82 41 gives bad = 2, and 41
    // is then read on its own.
    if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) {
      *bad = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

void String(std::string& out, const std::string& text) {
  out.push_back('"');
  const std::size_t size = text.size();
  // plain_from marks the start of the run not yet copied. Plain bytes and valid sequences are only
  // skipped, and a run is appended in one piece when an escape or replacement interrupts it or the
  // text ends.
  std::size_t plain_from = 0;
  std::size_t i = 0;
  while (i < size) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (kPlain[byte]) {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      std::size_t bad = 0;
      const std::size_t length = Sequence(text, i, &bad);
      if (length != 0) {
        i += length;
        continue;
      }
      // For "a\xFFb": "a" is flushed, kReplacement is appended, i steps over the one bad byte, and
      // "b" starts the next run.
      out.append(text, plain_from, i - plain_from);
      out.append(kReplacement, 3);
      i += bad;
      plain_from = i;
      continue;
    }
    out.append(text, plain_from, i - plain_from);
    Escape(out, byte);
    plain_from = ++i;
  }
  out.append(text, plain_from, size - plain_from);
  out.push_back('"');
}

void Number(std::string& out, int64_t value) {
  // 24 bytes hold the 20 characters of the most negative int64 with room to spare, so only
  // result.ptr is used.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void Number(std::string& out, double value) {
  // JSON has no NaN or infinity, so they are written as null.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The routine nlohmann dumps numbers with, so the digits are the same.
  std::array<char, 64> buffer;
  char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void Bool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace json_text

namespace {

using json_text::Bool;
using json_text::Number;
using json_text::String;

// Members come in the order their keys sort in, as a dumped object has them.
void Write(std::string& out, const ViewDto& view) {
  out += "{\"id\":";
  Number(out, view.id);
  out += ",\"kind\":";
  Number(out, view.kind);
  out += ",\"name\":";
  String(out, view.name);
  out += '}';
}

void Write(std::string& out, const LevelDto& level) {
  out += "{\"elevation\":";
  Number(out, level.elevation);
  out += ",\"id\":";
  Number(out, level.id);
  out += ",\"name\":";
  String(out, level.name);
  out += '}';
}

// Declared ahead because BuildingDto's Write needs it for levels, while its definition needs every
// Write overload visible.
template <class T>
void WriteArray(std::string& out, const std::vector<T>& items);

void Write(std::string& out, const BuildingDto& building) {
  out += "{\"id\":";
  Number(out, building.id);
  out += ",\"levels\":";
  WriteArray(out, building.levels);
  out += ",\"name\":";
  String(out, building.name);
  out += '}';
}

void Write(std::string& out, const LayerDto& layer) {
  out += "{\"color\":";
  String(out, layer.color);
  out += ",\"id\":";
  Number(out, layer.id);
  out += ",\"lineType\":";
  String(out, layer.lineType);
  out += ",\"lineWidth\":";
  Number(out, layer.lineWidth);
  out += ",\"name\":";
  String(out, layer.name);
  out += ",\"printable\":";
  Bool(out, layer.printable);
  out += ",\"visible\":";
  Bool(out, layer.visible);
  out += '}';
}

void Write(std::string& out, const ElementRefDto& ref) {
  out += "{\"Id\":";
  Number(out, ref.Id);
  out += ",\"viewId\":";
  Number(out, ref.viewId);
  out += '}';
}

void Write(std::string& out, const FailureDto& failure) {
  out += "{\"code\":";
  String(out, failure.code);
  // details and elementIds are left out when null or empty. The replace handler makes dump
  // substitute invalid UTF-8 instead of throwing.
  if (!failure.details.is_null()) {
    out += ",\"details\":";
    out += failure.details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  if (!failure.elementIds.empty()) {
    out += ",\"elementIds\":";
    WriteArray(out, failure.elementIds);
  }
  out += ",\"message\":";
  String(out, failure.message);
  out += ",\"severity\":";
  String(out, failure.severity);
  out += '}';
}

template <class T>
void WriteArray(std::string& out, const std::vector<T>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    Write(out, items[i]);
  }
  out += ']';
}

}  // namespace

void write_json(std::string& out, const OpenProjectResponse& response) {
  out += "{\"result\":";
  Bool(out, response.result);
  out += '}';
}

void write_json(std::string& out, const GetViewsResponse& response) {
  out += "{\"views\":";
  WriteArray(out, response.views);
  out += '}';
}

void write_json(std::string& out, const GetViewGraphResponse& response) {
  out += "{\"buildings\":";
  WriteArray(out, response.buildings);
  out += ",\"layers\":";
  WriteArray(out, response.layers);
  out += ",\"view\":";
  Write(out, response.view);
  out += '}';
}

void write_json(std::string& out, const ExecuteQueryResponse& response) {
  // About 25 bytes per element reference.
  out.reserve(out.size() + 16 + response.ids.size() * 26);
  out += '{';
  // failures sorts before ids and is omitted when empty, so its trailing comma is written only
  // with it.
  if (!response.failures.empty()) {
    out += "\"failures\":";
    WriteArray(out, response.failures);
    out += ',';
  }
  out += "\"ids\":";
  WriteArray(out, response.ids);
  out += '}';
}

}  // namespace API
