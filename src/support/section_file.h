#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/counted_string.h"
#include "support/text_buffer.h"

namespace vexor {

/// A document of named sections held as one TextBuffer: a header "[" + name + "]" found by
/// exact search from the start, a body running to the next line that begins with "[", and the
/// two block forms <text>...</text> and <bin>...</bin>. Every look-up moves `text`'s cursor.
class SectionFile final {
 public:
  /// The whole file as `text`, cursor at the start; unreadable files are fatal.
  explicit SectionFile(const std::string& path);
  /// An empty document.
  SectionFile();
  virtual ~SectionFile() = default;

  /* 0 */ virtual void Destroy();
  /// The section's content as text (plain or text block) into `dest`; false when missing or a
  /// bin block. With no destination, see ReadSectionTextCopy.
  /* 16 */ virtual bool ReadSectionText(std::string_view section, CountedString* dest);
  /// The section's content as a new string; nullopt when missing, unreadable or a bin block.
  /* 17 */ virtual std::optional<std::string> ReadSectionTextCopy(std::string_view section);
  /// Decodes the section's bin block into `dest`; false when it is not a readable bin block.
  /* 19 */ virtual bool ReadBinBlock(std::string_view section, TextBuffer& dest);
  /* 24 */ virtual bool SectionExists(std::string_view section);
  /// Finds the header; the cursor goes to the first non-blank character after its line.
  /* 28 */ virtual bool FindSection(std::string_view section);
  /// Finds the section and fills the location fields; kNotFound when missing or unreadable.
  /* 29 */ virtual std::uint32_t LocateSection(std::string_view section);

  static constexpr std::uint32_t kBinBlock = 0x01;
  static constexpr std::uint32_t kTextBlock = 0x02;

  TextBuffer text;
  std::uint32_t flags = 0;
  std::uint32_t headerPos = 0;
  std::uint32_t nextHeaderPos = 0;
  std::uint32_t bodyStart = 0;
  std::uint32_t bodyEnd = 0;
  std::uint8_t stripComments = 0;
};

}  // namespace vexor
