// Lines, names and arguments of any length: each length a string once had room for, once past
// it and at a hundred times it, runs as a short one does; the system's own limits of a command
// line are each a counted failure of that command, named on standard error.

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

/// A relative path of `length` characters: folders of 200 characters and a file name.
std::string DeepPath(std::size_t length, char c = 'd') {
  std::string path;
  while (length - path.size() > 201)
    path += Repeat(c, 200) + "/";
  return path + Repeat('f', length - path.size());
}

/// A folder of `length` characters, made of folders of 200 characters.
std::string DeepFolder(std::size_t length) {
  std::string path = DeepPath(length);
  return path.substr(0, path.rfind('/'));
}

/// "Process Error :" and the process line of `command`, with vexor's line end.
std::string Refused(const std::string& command) {
  return "Process Error :" + ShellPrefix() + "  " + command + "\r\n";
}

/// `n` with a comma between groups of three digits.
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, 1, ',');
  return digits;
}

/// The lines of the archive step of a 32-object library built in a deep build folder.
std::string ArchiveScript(const std::string& folder) {
  std::string objects;
  for (int i = 0; i < 32; ++i)
    objects += " " + folder + "/object_file_number_" + std::to_string(i) + ".o";
  return "[BUILD]\r\nar rcs " + folder + "/liblua.a" + objects + "\r\nar t " + folder +
         "/liblua.a\r\n";
}

std::vector<File> ArchiveObjects(const std::string& folder) {
  std::vector<File> files;
  for (int i = 0; i < 32; ++i)
    files.push_back({folder + "/object_file_number_" + std::to_string(i) + ".o", "o"});
  return files;
}

std::string ArchiveListing() {
  std::string listing;
  for (int i = 0; i < 32; ++i)
    listing += "object_file_number_" + std::to_string(i) + ".o\n";
  return listing;
}

// cmd.exe's limit: the text after "/c ", vexor's blank before the command included.
constexpr std::size_t kMostCmdCommand = 8191;
std::string EchoOfCmdCommand(std::size_t length) {
  return "echo " + Repeat('c', length - 6);
}

const std::string kLongWord = Repeat('w', 1000);
const std::string kMacroName = Repeat('M', 300);
const std::string kSectionFile = DeepPath(300);
const std::string kDeepFolder = DeepFolder(700);

const std::vector<Case> kCases = {
    {.name = "a command line past 1,024 characters",
     .script = "[BUILD]\r\necho " + Repeat('x', 1100) + "\r\n",
     .out = Repeat('x', 1100) + "\n" + Summary(1, 0)},
    {.name = "a command line of 100,000 characters",
     .script = "[BUILD]\r\necho " + Repeat('x', 100000) + "\r\n",
     .out = Repeat('x', 100000) + "\n" + Summary(1, 0),
     .shell = Shell::kPosix},
    {.name = "the Lua-like archive line of 32 objects in a deep build folder",
     .script = ArchiveScript("build/release-x86_64-linux-gnu-gcc12"),
     .out = ArchiveListing() + Summary(2, 0),
     .files = ArchiveObjects("build/release-x86_64-linux-gnu-gcc12"),
     .shell = Shell::kPosix},
    {.name = "the longest command of cmd.exe runs, one character more fails counted",
     .script = "[BUILD]\r\n" + EchoOfCmdCommand(kMostCmdCommand) + "\r\n" +
               EchoOfCmdCommand(kMostCmdCommand + 1) + "\r\necho after\r\n",
     .args = {"-i"},
     .out = Repeat('c', kMostCmdCommand - 6) + "\r\n" +
            Refused(EchoOfCmdCommand(kMostCmdCommand + 1)) + "after\r\n" + Summary(3, 1),
     .err = "vexor: the command of script line 3 is " + Grouped(kMostCmdCommand + 1) +
            " characters; the limit for a command of cmd.exe /c is " + Grouped(kMostCmdCommand) +
            " characters\r\n",
     .shell = Shell::kWindows},
    {.name = "a command line past CreateProcess's limit fails counted",
     .script = "[BUILD]\r\necho " + Repeat('x', 100000) + "\r\n",
     .args = {"-i"},
     .out = Refused("echo " + Repeat('x', 100000)) + Summary(1, 1),
     .err = "vexor: the command line of script line 2 is " +
            Grouped(ShellPrefix().size() + 2 + 100005) +
            " characters; the limit for a command line of CreateProcess is 32,766 characters\r\n",
     .shell = Shell::kWindows},
    {.name = "a dependency line's word of 1,000 characters",
     .script = "[BUILD]\r\n@" + DeepPath(1000) + " missing.c\r\necho never\r\n",
     .out = ScriptError(3, "Dependency file not found :missing.c\r\n") + Summary(0, 0),
     .status = 1,
     .files = {{DeepPath(1000), "made"}}},
    {.name = "a loop's list name of 300 and word of 1,000 characters",
     .script = "[MACROS]\r\n" + kMacroName + " = a " + kLongWord +
               "\r\n[BUILD]\r\n<< foreach: " + kMacroName + " >>\r\necho $(%)\r\n<< endfor >>\r\n",
     .out = "a\n" + kLongWord + "\n" + Summary(2, 0)},
    {.name = "a condition's operands of 300 and 5,000 characters",
     .script = "[MACROS]\r\n" + kMacroName + " = " + Repeat('v', 5000) + "\r\n[BUILD]\r\n<< if " +
               kMacroName + " = " + Repeat('v', 5000) + " >>\r\necho same\r\n<< endif >>\r\n",
     .out = "same\n" + Summary(1, 0)},
    {.name = "a macro directive's name of 300 characters and its reference",
     .script = "[BUILD]\r\n<< macro: " + kMacroName + " = set >>\r\necho $(" + kMacroName + ")\r\n",
     .out = "set\n" + Summary(1, 0)},
    {.name = "a [MACROS] value line of 409,600 characters",
     .script = "[MACROS]\r\nV = " + Repeat('v', 409600) + "\r\n[BUILD]\r\n<< if V = " +
               Repeat('v', 409600) + " >>\r\necho whole\r\n<< endif >>\r\n",
     .out = "whole\n" + Summary(1, 0)},
    {.name = "a generated file's section name of 300 characters",
     .script = "[BUILD]\r\n<< createfile: " + kSectionFile + ", keep >>\r\n[" + kSectionFile +
               "]\r\nbody\r\n",
     .out = Summary(0, 0),
     .files = {{kSectionFile.substr(0, kSectionFile.rfind('/') + 1), ""}},
     .after = {{kSectionFile, "body\r\n"}}},
    {.name = "a command log's name of 300 characters, and exists of it",
     .script = "[BUILD]\r\n<< commandlog: " + kSectionFile +
               " >>\r\n@out.txt\r\necho made> "
               "out.txt\r\n<< if exists " +
               kSectionFile + " >>\r\necho logged\r\n<< endif >>\r\n",
     .out = "logged\n" + Summary(2, 0),
     .files = {{kSectionFile.substr(0, kSectionFile.rfind('/') + 1), ""}}},
    {.name = "the current directory of 700 characters in workingdir",
     .script = "[BUILD]\r\ncd " + kDeepFolder +
               "\r\n<< workingdir = HERE >>\r\n<< message: $(HERE) "
               ">>\r\n",
     .out = " " + InRunDir(kDeepFolder) + " \r\n" + Summary(0, 0),
     .files = {{kDeepFolder + "/", ""}}},
    {.name = "a script name of 700 characters",
     .script = "[BUILD]\r\necho deep\r\n",
     .args = {DeepPath(700) + ".vxr"},
     .out = "deep\n" + Summary(1, 0),
     .files = {{DeepFolder(700) + "/", ""}},
     .scriptFile = DeepPath(700) + ".vxr"},
    {.name = "a definition of 1,000 characters among 1,000 arguments",
     .script = "[BUILD]\r\necho $(" + kMacroName + ")\r\n",
     .args =
         [] {
           std::vector<std::string> args(999, "-b");
           args.push_back(kMacroName + "=" + kLongWord);
           return args;
         }(),
     .out = kLongWord + "\n" + Summary(1, 0)},
    {.name = "a COMSPEC of 700 characters",
     .script = "[BUILD]\r\necho via a long path\r\n",
     .out = "via a long path\n" + Summary(1, 0),
     .shell = Shell::kPosix,
     .comspec =
         [] {
           std::string path = "/bin";
           while (path.size() < 700)
             path += "/../bin";
           return path + "/sh";
         }()},
};

VEXOR_E2E_CASES(Lengths, kCases);

#ifdef VEXOR_E2E_ONE_ARGUMENT_LIMIT
const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
// The longest argument Linux takes: 32 pages with the terminating NUL.
const std::size_t kMostArgument = 32 * kPage - 1;
// The command text whose "-c" argument (the blank vexor puts before it, and the text) is
// `length` long.
std::string CommandOfArgument(std::size_t length) {
  return ": " + Repeat('a', length - 3);
}

// Where the system limits one argument (Linux); elsewhere only the total is limited.
const std::vector<Case> kOneArgumentCases = {
    {.name = "the longest argument of sh -c runs, one byte more fails counted",
     .script = "[BUILD]\r\n" + CommandOfArgument(kMostArgument) + "\r\n" +
               CommandOfArgument(kMostArgument + 1) + "\r\necho after\r\n",
     .args = {"-i"},
     .out = Refused(CommandOfArgument(kMostArgument + 1)) + "after\n" + Summary(3, 1),
     .err = "vexor: the command of script line 3 is " + Grouped(kMostArgument + 1) +
            " bytes; the limit for one argument of /bin/sh -c is " + Grouped(kMostArgument) +
            " bytes\r\n",
     .shell = Shell::kPosix},
    {.name = "without -i the command past the limit ends the target",
     .script = "[BUILD]\r\n" + CommandOfArgument(kMostArgument + 1) + "\r\necho after\r\n",
     .out = Refused(CommandOfArgument(kMostArgument + 1)) + Summary(1, 1),
     .status = 1,
     .shell = Shell::kPosix},
};

VEXOR_E2E_CASES(OneArgumentLimit, kOneArgumentCases);
#endif

}  // namespace
}  // namespace e2e
