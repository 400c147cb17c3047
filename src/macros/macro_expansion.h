#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// Replaces every "$(name)" in `text` by the macro's current value, as a rescan from the start
/// after each replacement would (the scan resumes where the replacement was made); undefined
/// macros vanish; `text` is not one of the table's values. A "$(" without ")", or a reference that
/// would start a macro's expansion over inside itself ("Recursive macro: NAME"), is reported as
/// a script error and stops the expansion with the text as far as it got. Cursor ends at the
/// end.
void ExpandMacros(Run& run, TextBuffer& text);

/// ExpandMacros for a text in a string (not one of the table's values).
void ExpandMacros(Run& run, std::string& text);

/// ExpandMacros for a text outside any buffer (not one of the table's values): the result.
std::string ExpandedText(Run& run, std::string_view text);

/// ExpandedText without a copy where none is needed: a macro's own value when `text` is one
/// reference to a macro whose value holds none (valid until that macro changes), else
/// `storage`, which the expansion is put in.
std::string_view ExpandedView(Run& run, std::string_view text, std::string& storage);

/// ExpandedView without reporting or counting an error: nothing when there was one. A text
/// without a reference is its own expansion.
std::optional<std::string_view> QuietlyExpandedView(Run& run, std::string_view text,
                                                    std::string& storage);

}  // namespace vexor
