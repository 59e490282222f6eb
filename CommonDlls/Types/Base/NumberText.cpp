#include "Types/Base/NumberText.h"

#include <charconv>
#include <cmath>
#include <ios>
#include <locale>
#include <sstream>

#include "Types/Base/internal/NumberScan.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/TextStreams.h"
#include "Types/Base/internal/ValueTexts.h"

namespace TypesDll {
namespace Convert {
namespace {

using internal::BitsOf;
using internal::DoubleOfBits;
using ::TypesDll::internal::OrOnExceptionInMemory;

// Extracts one value with the standard stream extraction in the classic
// locale. A failed extraction may leave a clamped or converted value in its
// target (out-of-range numbers, bools other than 0 and 1); the reader's
// contract is the starting value instead. A text that cannot be read for
// want of memory gives the starting value too.
template <typename T>
T Extract(const std::string& text, bool* ok, std::ios_base::fmtflags base) {
  bool extracted = false;
  const T value = OrOnExceptionInMemory(T{}, [&] {
    TypesDll::internal::InTextStream in(text);
    in.imbue(std::locale::classic());
    in.setf(base, std::ios_base::basefield);
    T read{};
    in >> read;
    extracted = !in.fail();
    return extracted ? read : T{};
  });
  if (ok != nullptr) *ok = extracted;
  return value;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// "0x" and at least six upper-case hexadecimal digits; `good` tells whether
// the stream stayed good.
std::string HexText(int value, bool& good) {
  TypesDll::internal::OutTextStream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios_base::hex, std::ios_base::basefield);
  out.setf(std::ios_base::uppercase);
  out.fill('0');
  out.width(6);
  // Hexadecimal output of a negative int is its two's complement.
  out << value;
  std::string text = "0x" + out.str();
  good = out.good();
  return text;
}

// A writer's text, or an empty one (with ok false) when it cannot be had.
// `write` gives the text and sets whether its stream stayed good.
template <typename Text, typename Write>
Text WrittenOrEmpty(bool* ok, Write write) {
  bool good = false;
  Text text = OrOnExceptionInMemory(Text(), [&] {
    bool stream_good = false;
    Text written = write(stream_good);
    good = stream_good;
    return written;
  });
  if (ok != nullptr) *ok = good;
  return text;
}

}  // namespace

namespace internal {

std::string PlainDoubleText(double value) {
  TypesDll::internal::OutTextStream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string AccurateDoubleText(double value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, BitsOf(value));
  return std::string(buffer, result.ptr);
}

}  // namespace internal

bool StringToBool(const std::string& text, bool* ok) {
  return Extract<bool>(text, ok, std::ios_base::dec);
}

int StringToInt(const std::string& text, bool* ok) {
  return Extract<int>(text, ok, std::ios_base::dec);
}

std::int64_t StringToInt64(const std::string& text, bool* ok) {
  return Extract<long long>(text, ok, std::ios_base::dec);
}

std::uint64_t StringToUInt(const std::string& text, bool* ok) {
  return Extract<unsigned long long>(text, ok, std::ios_base::dec);
}

std::uint64_t StringToUInt64(const std::string& text, bool* ok) { return StringToUInt(text, ok); }

double StringToDouble(const std::string& text, bool* ok) {
  return Extract<double>(text, ok, std::ios_base::dec);
}

int HexStringToInt(const std::string& text, bool* ok) {
  return Extract<int>(text, ok, std::ios_base::hex);
}

double AccurateStringToDouble(const std::string& text, bool* ok) {
  const char* cursor = text.c_str();
  std::uint64_t bits = 0;
  const bool read = internal::ScanUInt64(cursor, bits);
  if (ok != nullptr) *ok = read;
  return read ? DoubleOfBits(bits) : 0.0;
}

std::string IntToString(const int& value, int* error) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != nullptr) *error = 0;
  return std::string(buffer, result.ptr);
}

// The narrow digits of an int fit a string's own buffer: IntToString
// allocates nothing and cannot fail.
std::wstring IntToStringW(const int& value, int* error) {
  return OrOnExceptionInMemory(std::wstring(), [&] { return Widen(IntToString(value, error)); });
}

std::string IntToHexString(const int& value, bool* ok) {
  return WrittenOrEmpty<std::string>(ok, [&](bool& good) { return HexText(value, good); });
}

std::wstring IntToHexStringW(const int& value, bool* ok) {
  return WrittenOrEmpty<std::wstring>(ok, [&](bool& good) { return Widen(HexText(value, good)); });
}

std::string DoubleToString(double value) {
  return OrOnExceptionInMemory(std::string(), [value] { return internal::PlainDoubleText(value); });
}

std::wstring DoubleToStringW(double value) {
  return OrOnExceptionInMemory(std::wstring(),
                               [value] { return Widen(internal::PlainDoubleText(value)); });
}

std::string DoubleToAccurateString(double value) {
  return OrOnExceptionInMemory(std::string(),
                               [value] { return internal::AccurateDoubleText(value); });
}

boost::optional<double> DoubleToOptional(const double& value) {
  if (std::isnan(value)) return boost::none;
  return value;
}

double OptionalToDouble(const boost::optional<double>& value) {
  return value ? *value : DoubleOfBits(0x7FF8000000000000ULL);
}

}  // namespace Convert
}  // namespace TypesDll
