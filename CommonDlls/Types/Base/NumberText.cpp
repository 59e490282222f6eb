#include "Types/Base/NumberText.h"

#include <charconv>
#include <cmath>
#include <ios>
#include <locale>
#include <sstream>

#include "Types/Base/internal/NumberScan.h"

namespace TypesDll {
namespace Convert {
namespace {

using internal::BitsOf;
using internal::DoubleOfBits;

// Extracts one value with the standard stream extraction in the classic
// locale. A failed extraction may leave a clamped or converted value in its
// target (out-of-range numbers, bools other than 0 and 1); the reader's
// contract is the starting value instead.
template <typename T>
T Extract(const std::string& text, bool* ok, std::ios_base::fmtflags base) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in.setf(base, std::ios_base::basefield);
  T value{};
  in >> value;
  const bool extracted = !in.fail();
  if (ok != nullptr) *ok = extracted;
  return extracted ? value : T{};
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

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

std::wstring IntToStringW(const int& value, int* error) { return Widen(IntToString(value, error)); }

std::string IntToHexString(const int& value, bool* ok) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios_base::hex, std::ios_base::basefield);
  out.setf(std::ios_base::uppercase);
  out.fill('0');
  out.width(6);
  // Hexadecimal output of a negative int is its two's complement.
  out << value;
  if (ok != nullptr) *ok = out.good();
  return "0x" + out.str();
}

std::wstring IntToHexStringW(const int& value, bool* ok) {
  return Widen(IntToHexString(value, ok));
}

std::string DoubleToString(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::wstring DoubleToStringW(double value) { return Widen(DoubleToString(value)); }

std::string DoubleToAccurateString(double value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, BitsOf(value));
  return std::string(buffer, result.ptr);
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
