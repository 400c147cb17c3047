/*
 * Checks the text that TextBuffer's formatted insertions produce for integers, truth values, reals
 * and character sets. Most cases are table rows pairing a callable with the expected text;
 * ExpectInserted runs the callable on a new buffer and compares the result. The number of decimals
 * set beforehand selects the notation of reals: 0 gives scientific, anything else fixed. The
 * expected scientific strings are assembled by a helper that repeats the layout of the
 * 50-character field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/text_buffer.h"

namespace vexor {
namespace {

// The insertion is held as a callable because the Insert methods take different argument types;
// wrapped this way, they fit into one table.
struct Case {
  const char* name;
  std::function<void(TextBuffer&)> insert;
  std::string expected;
};

// The decimals must be set before the insertion, which reads them while formatting. The position
// check shows that the cursor ends behind the inserted text.
void ExpectInserted(const Case& c, std::uint8_t decimals = 0) {
  SCOPED_TRACE(c.name);
  TextBuffer text;
  text.SetRealDecimals(decimals);
  c.insert(text);
  EXPECT_EQ(text.View(), c.expected);
  EXPECT_EQ(text.Position(), text.Length());
}

// The language has no 128-bit integer literals, so values are joined from two halves. The high
// half is widened before the shift, because shifting a 64-bit value by 64 is undefined.
constexpr unsigned __int128 U128(std::uint64_t high, std::uint64_t low) {
  return static_cast<unsigned __int128>(high) << 64 | low;
}

// Hexadecimal up to 32 bits drops leading zeros and gets one "_" before the last four digits once
// there are more than four; 64 and 128 bits keep their full width in groups of four. The minimum
// values matter because their magnitude doesn't fit the signed type: -128 is printed from the
// unsigned 128. Any nonzero truth value, such as 2, gives "true".
TEST(TextBufferFormatTest, Integers) {
  const Case cases[] = {
      {"hex32 of 0", [](TextBuffer& t) { t.InsertHex32(0); }, "0"},
      {"hex32 of FFFF", [](TextBuffer& t) { t.InsertHex32(0xFFFF); }, "FFFF"},
      {"hex32 of 10000", [](TextBuffer& t) { t.InsertHex32(0x10000); }, "1_0000"},
      {"hex32 of eight digits", [](TextBuffer& t) { t.InsertHex32(0xDEADBEEF); }, "DEAD_BEEF"},
      {"hex8 of 10", [](TextBuffer& t) { t.InsertHex8(10); }, "A"},
      {"hex8 of FF", [](TextBuffer& t) { t.InsertHex8(0xFF); }, "FF"},
      {"hex16 of abcd", [](TextBuffer& t) { t.InsertHex16(0xABCD); }, "ABCD"},
      {"hex64 of 1", [](TextBuffer& t) { t.InsertHex64(1); }, "0000_0000_0000_0001"},
      {"hex64 of max", [](TextBuffer& t) { t.InsertHex64(~std::uint64_t{0}); },
       "FFFF_FFFF_FFFF_FFFF"},
      {"hex128", [](TextBuffer& t) { t.InsertHex128(U128(0x0123456789ABCDEF, 0xF)); },
       "0123_4567_89AB_CDEF_0000_0000_0000_000F"},
      {"uns8 of 255", [](TextBuffer& t) { t.InsertUns8(255); }, "255"},
      {"uns16 of 0", [](TextBuffer& t) { t.InsertUns16(0); }, "0"},
      {"uns32 of max", [](TextBuffer& t) { t.InsertUns32(0xFFFFFFFF); }, "4294967295"},
      {"uns64 of max", [](TextBuffer& t) { t.InsertUns64(~std::uint64_t{0}); },
       "18446744073709551615"},
      {"uns128 of max", [](TextBuffer& t) { t.InsertUns128(~U128(0, 0)); },
       "340282366920938463463374607431768211455"},
      {"int8 of min", [](TextBuffer& t) { t.InsertInt8(-128); }, "-128"},
      {"int16 of 0", [](TextBuffer& t) { t.InsertInt16(0); }, "0"},
      {"int32 of -5", [](TextBuffer& t) { t.InsertInt32(-5); }, "-5"},
      {"int32 of max", [](TextBuffer& t) { t.InsertInt32(2147483647); }, "2147483647"},
      {"int64 of min",
       [](TextBuffer& t) { t.InsertInt64(std::numeric_limits<std::int64_t>::min()); },
       "-9223372036854775808"},
      {"int128 of min",
       [](TextBuffer& t) { t.InsertInt128(static_cast<__int128>(U128(1ull << 63, 0))); },
       "-170141183460469231731687303715884105728"},
      {"boolean 2", [](TextBuffer& t) { t.InsertBoolean(2); }, "true"},
      {"boolean 0", [](TextBuffer& t) { t.InsertBoolean(0); }, "false"},
  };
  for (const Case& c : cases)
    ExpectInserted(c);
}

// Each insertion continues where the last one left the cursor: 1 + 2 + 1 + 2 = 6, still before the
// closing bracket.
TEST(TextBufferFormatTest, InsertsAtTheCursor) {
  TextBuffer text;
  text.InsertString("[]");
  text.MoveTo(1);
  text.InsertUns32(42);
  text.InsertChar(',');
  text.InsertHex16(0x1F);
  EXPECT_EQ(text.View(), "[42,1F]");
  EXPECT_EQ(text.Position(), 6u);
}

// The field holds 50 characters. 2e46 needs 47 digits, a point and two decimals, exactly 50, and
// shows the double's exact value; the minus sign of -2e46 makes 51, so the field is filled with
// "#" instead.
TEST(TextBufferFormatTest, FixedReals) {
  const Case cases[] = {
      {"rounded to the decimals", [](TextBuffer& t) { t.InsertReal64(3.14159); }, "3.14"},
      {"negative", [](TextBuffer& t) { t.InsertReal64(-2.5); }, "-2.50"},
      {"float's own value", [](TextBuffer& t) { t.InsertReal32(0.1f); }, "0.10"},
      {"long double", [](TextBuffer& t) { t.InsertReal80(1.0L / 3); }, "0.33"},
      {"exactly fills the field (47 digits, point, 2)", [](TextBuffer& t) { t.InsertReal64(2e46); },
       "19999999999999999862796380718940425895318388736.00"},
      {"one character too wide", [](TextBuffer& t) { t.InsertReal64(-2e46); },
       std::string(50, '#')},
      {"far too wide", [](TextBuffer& t) { t.InsertReal80(1e300L); }, std::string(50, '#')},
  };
  for (const Case& c : cases)
    ExpectInserted(c, 2);

  // Ten decimals reveal the float nearest to 0.1, so the argument is not shortened to the digits
  // of the literal.
  ExpectInserted(
      {"ten decimals of a float", [](TextBuffer& t) { t.InsertReal32(0.1f); }, "0.1000000015"}, 10);
  // Even 1.0 is too wide with 60 decimals: a digit, a point and 60 zeros make 62 characters.
  ExpectInserted({"decimals beyond the field", [](TextBuffer& t) { t.InsertReal64(1.0); },
                  std::string(50, '#')},
                 60);
}

// Scientific notation fills the 50-character field: the fraction is as long as the exponent
// leaves room for, zeros after the eighteenth significant digit.
std::string Scientific(const std::string& sign, const std::string& digits,
                       const std::string& exponent) {
  // A positive number gets a blank in the sign position, so both signs start from the same width.
  std::string field = (sign.empty() ? " " : sign) + digits.substr(0, 1) + "." + digits.substr(1);
  // For "1" and "+0" the field so far is " 1.", three characters, so 50 - 3 - 1 - 2 = 44 zeros go
  // before "e+0".
  field += std::string(50 - field.size() - 1 - exponent.size(), '0') + "e" + exponent;
  EXPECT_EQ(field.size(), 50u);
  // Trimming takes the blank of a positive number away, so its text has 49 characters and a
  // negative one 50.
  return field.substr(field[0] == ' ' ? 1 : 0);
}

// Digits beyond the eighteenth significant one are rounded away, not cut: 0.1 ends in 6 there. The
// long double just below 10 rounds up to 10, so the mantissa becomes 1 and the exponent +1.
// Infinity skips the field layout and stays "inf" without padding.
TEST(TextBufferFormatTest, ScientificReals) {
  const Case cases[] = {
      {"one", [](TextBuffer& t) { t.InsertReal64(1.0); }, Scientific("", "1", "+0")},
      {"zero", [](TextBuffer& t) { t.InsertReal64(0.0); }, Scientific("", "0", "+0")},
      {"negative", [](TextBuffer& t) { t.InsertReal64(-1234.5); }, Scientific("-", "12345", "+3")},
      {"eighteen digits of 0.1, correctly rounded", [](TextBuffer& t) { t.InsertReal64(0.1); },
       Scientific("", "100000000000000006", "-1")},
      {"float", [](TextBuffer& t) { t.InsertReal32(0.1f); },
       Scientific("", "100000001490116119", "-1")},
      {"three-digit exponent", [](TextBuffer& t) { t.InsertReal64(1e300); },
       Scientific("", "100000000000000005", "+300")},
      {"four-digit exponent", [](TextBuffer& t) { t.InsertReal80(1e1000L); },
       Scientific("", "1", "+1000")},
      {"negative exponent", [](TextBuffer& t) { t.InsertReal64(-0.0078125); },
       Scientific("-", "78125", "-3")},
      {"rounding to 18 digits carries into the exponent",
       [](TextBuffer& t) { t.InsertReal80(std::nextafter(10.0L, 0.0L)); },
       Scientific("", "1", "+1")},
      {"infinity", [](TextBuffer& t) { t.InsertReal64(std::numeric_limits<double>::infinity()); },
       "inf"},
  };
  for (const Case& c : cases)
    ExpectInserted(c);
}

TEST(TextBufferFormatTest, CharSets) {
  const Case cases[] = {
      {"tab, space and a",
       [](TextBuffer& t) {
         // Codes up to the blank are written as "#$", the hexadecimal code and a separating blank,
         // so tab gives "#$9 " and the blank itself "#$20 ".
         t.InsertCharSet(CharSet{'\t', ' ', 'a'});
       },
       "#$9 #$20 a"},
      {"every quarter",
       [](TextBuffer& t) {
         // The members come out in ascending code order, whatever order they are listed in. The
         // values cover the four 32-bit quarters, and 127 is inserted as the raw byte because it
         // is greater than a blank.
         t.InsertCharSet(CharSet{127, 'A', 0, '!', 'z'});
       },
       "#$0 !Az\x7F"},
      {"default delimiters", [](TextBuffer& t) { t.InsertCharSet(kDefaultDelimiters); },
       "#$0 #$9 #$A #$D #$20 ,-/<>\\_|"},
      {"empty set", [](TextBuffer& t) { t.InsertCharSet(CharSet{}); }, ""},
  };
  for (const Case& c : cases)
    ExpectInserted(c);
}

}  // namespace
}  // namespace vexor
