#pragma once

// The fixed capacities of the program's counted strings, in one table: storing a longer text
// into one is the fatal "String Overflow" (CheckCapacity). Each row names what the string holds;
// the lengths are the limits scripts have been written against, so a change of one changes which
// scripts fail.

#include <cstddef>

namespace vexor {

/// The run's five scratch and name strings: WorkText, ScriptName, TargetName, ShellPrefix and
/// the argument being classified.
inline constexpr std::size_t kRunStringCapacity = 503;
/// The name part of a command-line definition ("name=value").
inline constexpr std::size_t kDefinitionNameCapacity = 100;
/// The name of a "$(NAME)" reference being expanded.
inline constexpr std::size_t kMacroNameCapacity = 128;
/// A macro name declared in the [MACROS] section.
inline constexpr std::size_t kMacrosSectionNameCapacity = 256;
/// One physical line's value part in the [MACROS] section.
inline constexpr std::size_t kMacrosSectionLineCapacity = 4096;
/// The macro name of a "<< macro: NAME = ... >>" directive.
inline constexpr std::size_t kMacroDirectiveNameCapacity = 128;
/// The "[" + name + "]" pattern of a section look-up.
inline constexpr std::size_t kSectionPatternCapacity = 4096;
/// The line a section entry's key is searched in.
inline constexpr std::size_t kEntryLineCapacity = 4096;
/// The section a createfile directive names, read and after expansion.
inline constexpr std::size_t kGeneratedSectionNameCapacity = 128;
/// The FILE of a "<< commandlog: FILE >>" or "<< depfile: FILE >>" directive, after expansion.
inline constexpr std::size_t kDirectiveFileNameCapacity = 256;
/// One word (a file name) of a dependency line, as the check reads it.
inline constexpr std::size_t kDependencyWordCapacity = 256;
/// One word of a dependency line as the wait for the running commands that write it reads it:
/// room for any word, so that a word too long for the check fails in the check.
inline constexpr std::size_t kAwaitedWordCapacity = 4096;
/// The list macro's name of a foreach directive, then each word of its value.
inline constexpr std::size_t kLoopWordCapacity = 256;
/// The first operand of a condition: the word after if/elseif, or the file after "exists".
inline constexpr std::size_t kFirstOperandCapacity = 256;
/// The second operand of a comparison in a condition.
inline constexpr std::size_t kSecondOperandCapacity = 4096;
/// The command line handed to the interpreter: ShellPrefix, a space, the command text.
inline constexpr std::size_t kProcessLineCapacity = 1024;

}  // namespace vexor
