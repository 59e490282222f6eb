// Reply text of the command API's response records, written straight from
// the records: byte for byte what dumping their JSON forms (ApiJson.h) with
// nlohmann gives compactly, without escaping non-ASCII and with U+FFFD in
// place of invalid UTF-8, only without building the JSON values first.
// Internal to the library; the command handlers use it.
//
// Every function appends to `out` and never fails (short of memory).
#ifndef WRENLIB_API_INTERNAL_APITEXT_H_
#define WRENLIB_API_INTERNAL_APITEXT_H_

#include <cstdint>
#include <string>

#include "Wrenlib/API/ApiRecords.h"

namespace API {
namespace json_text {

// `text` as a JSON string: quoted; '"', '\' and the controls below U+0020
// escaped as nlohmann escapes them; every maximal ill-formed UTF-8 piece
// replaced by one U+FFFD.
void String(std::string& out, const std::string& text);
void Number(std::string& out, int64_t value);
inline void Number(std::string& out, int32_t value) { Number(out, static_cast<int64_t>(value)); }
// The shortest text that reads back as `value` ("0.25", "3.0", "1e+20"), and
// "null" for NaN and the infinities.
void Number(std::string& out, double value);
void Bool(std::string& out, bool value);

}  // namespace json_text

void write_json(std::string& out, const OpenProjectResponse& response);
void write_json(std::string& out, const GetViewsResponse& response);
void write_json(std::string& out, const GetViewGraphResponse& response);
void write_json(std::string& out, const ExecuteQueryResponse& response);

}  // namespace API

#endif  // WRENLIB_API_INTERNAL_APITEXT_H_
