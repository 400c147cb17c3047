#include "support/section_file.h"

#include "support/ascii.h"

namespace vexor {

SectionFile::SectionFile(Host& host, const std::string& path) {
  text.CreateFromFile(host, path);
}

SectionFile::SectionFile() = default;

void SectionFile::Destroy() {
  text.Destroy();
}

bool SectionFile::FindHeader(std::string_view section) {
  CountedString pattern;
  pattern.assign("[");
  pattern.append(section);
  pattern.append("]");
  return FindLabel(pattern.view()) != kNotFound;
}

bool SectionFile::FindSection(std::string_view section) {
  if (!FindHeader(section)) return false;
  text.LineEnd();
  text.SkipChars(kBlanks);
  return true;
}

std::uint32_t SectionFile::LocateSection(std::string_view section) {
  flags = 0;
  if (!FindHeader(section)) return kNotFound;
  return LocateSectionAt(text.Position());
}

std::uint32_t SectionFile::LocateSectionAt(std::uint32_t header) {
  flags = 0;
  text.MoveTo(header);
  headerPos = header;
  const char* base = text.View().data();
  const std::uint32_t p = text.NextLine();
  bodyStart = p;
  if (text.PeekChar() == '[') {
    bodyEnd = nextHeaderPos = p;
    return p;
  }
  std::uint32_t from;
  if (text.MatchAtNoCase("<text>") != kNotFound) {
    bodyStart = text.NextLine();
    const std::uint32_t q = text.FindNoCase("</text>");
    if (q == kNotFound) return kNotFound;
    std::uint32_t end = q;
    if (end >= 2 && base[end - 2] == '\r' && base[end - 1] == '\n') {
      end -= 2;
    } else if (end >= 1 && (base[end - 1] == '\n' || base[end - 1] == '\r')) {
      end -= 1;
    }
    bodyEnd = end < bodyStart ? bodyStart : end;
    flags |= kTextBlock;
    closeTagPos = from = q;
  } else if (text.MatchAtNoCase("<bin>") != kNotFound) {
    bodyStart = p + 5;
    const std::uint32_t q = text.FindNoCase("</bin>");
    if (q == kNotFound) return kNotFound;
    // The character just before "</bin>" is only ever read as a pair's second digit.
    bodyEnd = q - 1;
    flags |= kBinBlock;
    closeTagPos = from = q;
  } else {
    from = p + 1;
  }

  nextHeaderPos = NextHeader(from);
  if ((flags & (kTextBlock | kBinBlock)) == 0) {
    bodyEnd = nextHeaderPos == kNotFound ? text.Length() : nextHeaderPos;
  }
  return bodyStart;
}

std::uint32_t SectionFile::NextHeader(std::uint32_t from) {
  // The first "[" that begins a line: it directly follows a LF, or a lone CR (a CR directly
  // before "[" is never half of a CR LF pair). Like Find, the scan ends at the first zero byte.
  // The cursor is left on that "[" or at the end, as Find leaves it.
  const char* base = text.View().data();
  std::uint32_t found = kNotFound;
  for (std::uint32_t at = from; at < text.Length() && base[at] != 0; ++at) {
    if (base[at] == '[' && (base[at - 1] == '\n' || base[at - 1] == '\r')) {
      found = at;
      break;
    }
  }
  text.MoveTo(found);
  return found;
}

bool SectionFile::ReadSectionText(std::string_view section, CountedString* dest) {
  if (LocateSection(section) == kNotFound || (flags & kBinBlock) != 0) return false;
  if (dest != nullptr) text.CopyRangeTo(bodyStart, bodyEnd, *dest);
  return true;
}

std::optional<std::string> SectionFile::ReadSectionTextCopy(std::string_view section) {
  if (!ReadSectionText(section, nullptr)) return std::nullopt;
  return text.NewStringFromRange(bodyStart, bodyEnd);
}

bool SectionFile::ReadBinBlock(std::string_view section, TextBuffer& dest) {
  if (LocateSection(section) == kNotFound || (flags & kBinBlock) == 0) return false;
  dest.Clear();
  const char* base = text.View().data();
  char pair[3] = "00";
  std::uint32_t pos = bodyStart;
  while (pos < bodyEnd) {
    // bodyEnd lies before "</bin>", so the character after pos is always inside the text.
    const auto c1 = static_cast<unsigned char>(base[pos]);
    const auto c2 = static_cast<unsigned char>(base[pos + 1]);
    if (c1 == 0) return false;
    if (kBlanks.contains(c1)) {
      ++pos;
    } else if (DigitValue(c1, true) >= 0 && DigitValue(c2, true) >= 0) {
      pair[0] = static_cast<char>(c1);
      pair[1] = static_cast<char>(c2);
      dest.InsertChar(
          static_cast<char>(DigitValue(pair[0], true) << 4 | DigitValue(pair[1], true)));
      pos += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool SectionFile::SectionExists(std::string_view section) {
  return FindHeader(section);
}

}  // namespace vexor
