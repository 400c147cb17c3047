// Formatted insertion: truth values, integers in hexadecimal and decimal, reals, character sets.
#include <charconv>
#include <cmath>
#include <string>

#include "support/text_buffer.h"

namespace vexor {

namespace {

// Every real is laid out in a field of this many characters before its blanks are trimmed.
constexpr int kRealField = 50;
// Scientific notation keeps this many significant digits; the rest of the field is zeros.
constexpr int kSignificantDigits = 18;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Upper-case hexadecimal digits of `v`: all `width` of them, or without leading zeros when
// `width` is 0 (zero itself gives "0").
template <typename Unsigned>
std::string HexDigits(Unsigned v, int width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[static_cast<unsigned>(v & 15)]);
    v >>= 4;
  } while (v != 0);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Short hexadecimal: one "_" before the last four digits when there are more.
template <typename Unsigned>
std::string ShortHex(Unsigned v) {
  std::string digits = HexDigits(v, 0);
  if (digits.size() > 4) digits.insert(digits.size() - 4, 1, '_');
  return digits;
}

// Full-width hexadecimal in groups of four separated by "_".
template <typename Unsigned>
std::string GroupedHex(Unsigned v, int width) {
  std::string digits = HexDigits(v, width);
  for (int at = width - 4; at > 0; at -= 4)
    digits.insert(static_cast<std::size_t>(at), 1, '_');
  return digits;
}

template <typename Unsigned>
std::string DecimalDigits(Unsigned v) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<unsigned>(v % 10)));
    v /= 10;
  } while (v != 0);
  return digits;
}

// The magnitude is taken in the unsigned type, so the most negative value needs no special case.
template <typename Unsigned, typename Signed>
std::string SignedDecimal(Signed v) {
  Unsigned magnitude = v < 0 ? Unsigned{0} - static_cast<Unsigned>(v) : static_cast<Unsigned>(v);
  std::string digits = DecimalDigits(magnitude);
  if (v < 0) digits.insert(digits.begin(), '-');
  return digits;
}

// Fixed notation right-aligned in the field, which trimming reduces to the number itself; a
// number wider than the field fills it with "#".
template <typename Real>
std::string FixedReal(Real v, int decimals) {
  char field[kRealField];
  auto result = std::to_chars(field, field + kRealField, v, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::string(kRealField, '#');
  return std::string(field, result.ptr);
}

// Scientific notation filling the field: sign position, digit, point, fraction, "e", the
// exponent's sign and its digits without leading zeros. The library rounds correctly to the
// significant digits kept; the fraction is padded with zeros to the field's width.
template <typename Real>
std::string ScientificReal(Real v) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific,
                              kSignificantDigits - 1);
  std::string text(buffer, result.ptr);
  if (!std::isfinite(v)) return text;  // "inf", "-inf", "nan": the library's words

  bool negative = text[0] == '-';
  std::string mantissa = text.substr(negative ? 1 : 0, text.find('e') - (negative ? 1 : 0));
  std::string exponent = text.substr(text.find('e') + 1);  // sign and at least two digits
  char exponentSign = exponent[0];
  std::size_t firstDigit = exponent.find_first_not_of('0', 1);
  std::string exponentDigits = firstDigit == std::string::npos ? "0" : exponent.substr(firstDigit);

  std::string field(1, negative ? '-' : ' ');
  field += mantissa;  // digit, point and the further significant digits
  std::size_t tail = 2 + exponentDigits.size();
  field.append(kRealField - tail - field.size(), '0');
  field += 'e';
  field += exponentSign;
  field += exponentDigits;
  // The sign position of a positive number is the only blank in the field.
  return negative ? field : field.substr(1);
}

template <typename Real>
std::string FormatReal(Real v, std::uint8_t decimals) {
  return decimals != 0 ? FixedReal(v, decimals) : ScientificReal(v);
}

}  // namespace

void TextBuffer::InsertNumber(std::string_view digits) {
  InsertString(digits);
}

void TextBuffer::InsertBoolean(std::uint8_t b) {
  InsertString(b != 0 ? "true" : "false");
}

void TextBuffer::InsertHex8(std::uint8_t v) {
  InsertNumber(ShortHex(v));
}

void TextBuffer::InsertHex16(std::uint16_t v) {
  InsertNumber(ShortHex(v));
}

void TextBuffer::InsertHex32(std::uint32_t v) {
  InsertNumber(ShortHex(v));
}

void TextBuffer::InsertHex64(std::uint64_t v) {
  InsertNumber(GroupedHex(v, 16));
}

void TextBuffer::InsertHex128(unsigned __int128 v) {
  InsertNumber(GroupedHex(v, 32));
}

void TextBuffer::InsertUns8(std::uint8_t v) {
  InsertNumber(DecimalDigits(v));
}

void TextBuffer::InsertUns16(std::uint16_t v) {
  InsertNumber(DecimalDigits(v));
}

void TextBuffer::InsertUns32(std::uint32_t v) {
  InsertNumber(DecimalDigits(v));
}

void TextBuffer::InsertUns64(std::uint64_t v) {
  InsertNumber(DecimalDigits(v));
}

void TextBuffer::InsertUns128(unsigned __int128 v) {
  InsertNumber(DecimalDigits(v));
}

void TextBuffer::InsertInt8(std::int8_t v) {
  InsertNumber(SignedDecimal<std::uint8_t>(v));
}

void TextBuffer::InsertInt16(std::int16_t v) {
  InsertNumber(SignedDecimal<std::uint16_t>(v));
}

void TextBuffer::InsertInt32(std::int32_t v) {
  InsertNumber(SignedDecimal<std::uint32_t>(v));
}

void TextBuffer::InsertInt64(std::int64_t v) {
  InsertNumber(SignedDecimal<std::uint64_t>(v));
}

void TextBuffer::InsertInt128(__int128 v) {
  InsertNumber(SignedDecimal<unsigned __int128>(v));
}

void TextBuffer::InsertReal32(float v) {
  InsertNumber(FormatReal(v, realDecimals_));
}

void TextBuffer::InsertReal64(double v) {
  InsertNumber(FormatReal(v, realDecimals_));
}

void TextBuffer::InsertReal80(long double v) {
  InsertNumber(FormatReal(v, realDecimals_));
}

void TextBuffer::InsertCharSet(const CharSet& set) {
  for (unsigned q = 0; q < 4; ++q)
    InsertCharSetPart(set.quarter(static_cast<int>(q)), q * 32);
}

void TextBuffer::InsertCharSetPart(std::uint32_t quarter, unsigned first) {
  for (unsigned bit = 0; bit < 32; ++bit) {
    if ((quarter >> bit & 1) == 0) continue;
    unsigned c = first + bit;
    if (c > ' ') {
      InsertChar(static_cast<char>(c));
    } else {
      InsertString("#$");
      InsertHex8(static_cast<std::uint8_t>(c));
      InsertChar(' ');
    }
  }
}

}  // namespace vexor
