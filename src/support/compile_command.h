#pragma once

// Which command lines compile one source file, for a compilation database: the program is a C
// or C++ compiler driver and the line compiles (-c or /c) exactly one source file.

#include <optional>
#include <string>
#include <string_view>

namespace vexor {

/// What a compilation database records of one command line.
struct CompileCommand {
  std::string command;  ///< the line up to its first "|", "&&", ";" or redirection, trimmed
  std::string file;     ///< the source file's word, its quotes removed
};

/// The compile that `line` runs, or nullopt when it runs none. Words are split at blanks with
/// double and single quotes grouping, and nothing is expanded. Leading NAME=value words and a
/// leading ccache, sccache, distcc or icecc word are skipped; the program's base name, without
/// ".exe" and a "-NN" version, is cc, gcc, g++, c++, clang, clang++, cl or clang-cl, or ends
/// in one after a "-" (x86_64-w64-mingw32-gcc). One word is -c or /c and exactly one word that
/// is no option ends in .c, .cc, .cpp, .cxx, .c++, .m or .mm.
std::optional<CompileCommand> RecogniseCompile(std::string_view line);

}  // namespace vexor
