#include "support/status_line.h"

namespace vexor {

namespace {

/// Seconds with three decimals, from whole numbers (the floating-point formatter costs start-up
/// time, as the summary's field does).
std::string Seconds(std::uint64_t milliseconds) {
  std::string fraction = std::to_string(milliseconds % 1000);
  return std::to_string(milliseconds / 1000) + "." + std::string(3 - fraction.size(), '0') +
         fraction;
}

bool ContinuesCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string StatusText(std::string_view format, const StatusCounts& counts,
                       std::string_view description, std::size_t width) {
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 == format.size()) {
      text += c;
      continue;
    }
    switch (format[++i]) {
      case 'f':
        text += std::to_string(counts.finished);
        break;
      case 's':
        text += std::to_string(counts.started);
        break;
      case 'r':
        text += std::to_string(counts.running);
        break;
      case 'e':
        text += Seconds(counts.elapsedMilliseconds);
        break;
      case '%':
        text += '%';
        break;
      default:
        text += '%';
        text += format[i];
    }
  }
  text += description;
  // Cut after `width` characters; a character is a byte that does not continue a UTF-8 one.
  std::size_t characters = 0, end = 0;
  for (; end < text.size(); ++end) {
    if (ContinuesCharacter(text[end])) continue;
    if (characters++ == width) break;
  }
  text.resize(end);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

}  // namespace vexor
