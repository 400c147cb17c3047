#pragma once

// The operating-system services the program uses, in its own terms: standard types only.
// One implementation per platform (posix/, win32/), chosen by the build.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/captured_text.h"
#include "platform/command_length.h"
#include "platform/ended_process.h"

namespace vexor::platform {

/// The arguments after the program name, split at blanks with double quotes grouping.
std::vector<std::string> CommandArguments(int argc, char** argv);

/// Copies the environment variable `name` into `value`; false (value untouched) when unset.
bool GetEnvironmentText(const char* name, std::string& value);

/// Writes raw bytes to standard output at once; false, with the OS's words in `detail`, when
/// the write fails. A write that fails because the reader has gone (a closed pipe: `vexor |
/// head`) notes that as the run's interruption, see OutputClosed.
bool WriteStandardOutput(std::string_view bytes, std::string& detail);

/// True once standard output's reader has gone: the interruption noted is the closed pipe, and
/// the run ends as a pipeline's writer does, quietly (POSIX: by SIGPIPE; Windows: with
/// ERROR_NO_DATA as its status). The running commands are told to end (POSIX: SIGTERM).
bool OutputClosed();

/// The width in columns of the terminal standard output is, when a status line can be shown on
/// it (POSIX: a terminal and TERM set and not "dumb"; Windows: a console); 0 otherwise.
std::size_t StatusLineWidth();

/// Shows `text`, which must fit the width StatusLineWidth gave, as the status line: rewritten in
/// place on the terminal's last line, the cursor left after it; empty erases the line. The
/// caller erases it before anything else is written to the terminal.
void WriteStatusLine(std::string_view text);

/// Writes `text` as one line on the standard error stream (a fatal report, an interruption, an
/// explanation), with the platform's line end; a failure there has nowhere to be told.
void WriteErrorLine(std::string_view text);

/// Ends the process with `status` (clamped where the platform's status is narrower).
[[noreturn]] void ExitProcess(std::uint32_t status);

/// The current directory; nullopt, with the OS's words in `detail`, when it cannot be read.
std::optional<std::string> CurrentDirectory(std::string& detail);
/// Makes `path` the current directory; false, with the OS's words in `detail`, when that fails.
bool ChangeDirectory(const std::string& path, std::string& detail);
/// `name` resolved against the current directory (unchanged when already absolute, or when
/// the current directory cannot be read). `current` is the current directory as last read, or
/// empty; where reading it costs a system call it is read into `current` only when empty.
std::string AbsolutePath(const std::string& name, std::string& current);

/// The last-write time of `path` at the platform's full resolution, from one status call that
/// never opens the file; nullopt when the file is missing: it is a directory, or a file the
/// process may not read. A FIFO, socket or device is there with its status time (0 where the
/// platform has none). A path longer than the system takes whole is reached through its
/// directory, as for the writes and deletes below.
std::optional<std::uint64_t> FileTime(const std::string& path);

/// A file time as FileTime gives it, as local date and time at its full resolution
/// ("2026-12-22 07:31:05.123456789" on POSIX), for people to read.
std::string FileTimeText(std::uint64_t time);

/// Outcome of a whole-file read or write. kInterrupted: an interruption came while the call
/// waited (for the other end of a FIFO, say); nothing was written. kNotRegular: ReadRegularFile
/// found no regular file of the size asked for.
enum class FileStatus {
  kOk,
  kOpenFailure,
  kReadError,
  kWriteError,
  kDiskFull,
  kCloseFailure,
  kInterrupted,
  kNotRegular
};

/// Reads the whole file into `content`, waiting for data until the end of the file (a pipe is
/// read until its writer closes it, or an interruption); `detail` receives the OS's words on
/// failure. The string has room for 16 more bytes than a regular file held.
FileStatus ReadWholeFile(const std::string& path, std::string& content, std::string& detail);
/// ReadWholeFile for a regular file of at most `bound` bytes, which never waits: the null device
/// reads as empty, and anything else (a FIFO, a socket, another device, a larger file) is
/// kNotRegular and not read.
FileStatus ReadRegularFile(const std::string& path, std::size_t bound, std::string& content,
                           std::string& detail);
/// The id of this process: what keeps the temporary files of two runs apart. A system call,
/// so read once.
std::uint32_t ProcessNumber();
/// The permission bits that a file this process creates goes without (POSIX: the umask; 0 on
/// Windows). Only the process itself can change it, and vexor never does, so it is read once.
std::uint32_t CreationMask();
/// Creates or replaces the file with exactly `content`. The bytes go to a temporary file in the
/// same directory, named with `processNumber`, which replaces `path` only once all of them are
/// written: on failure the temporary is removed and an existing file keeps its old content and
/// mode. With `creationMask`, CreationMask's answer, a replaced file's mode is set only where
/// the creation does not give it already. `here` is the length of a beginning of `path` that
/// names the current directory, its separator included, so that the file is reached from there;
/// 0 for none. Messages name `path` whole.
/// A FIFO or device is written in place, waiting for its reader unless an interruption comes.
FileStatus WriteWholeFile(const std::string& path, std::string_view content,
                          std::uint32_t processNumber, std::string& detail,
                          std::optional<std::uint32_t> creationMask = std::nullopt,
                          std::size_t here = 0);
/// Deletes the file; false when that fails.
bool DeleteFile(const std::string& path);

/// Makes the process ready for a run; called once, first thing. A write to a pipe without a
/// reader then fails instead of ending the process, and an interruption (POSIX: SIGINT, SIGTERM,
/// SIGHUP; Windows: Ctrl-C, Ctrl-Break, closing the console) is noted instead of ending it.
void PrepareProcess();

/// Runs `commandLine` as a child process with inherited handles, environment and directory,
/// waits until it ends and returns its exit code (a fixed non-zero code when it cannot start).
/// An interruption noted while it runs reaches the command's processes too, once; the wait
/// still lasts until the command ends. Once an interruption is noted, nothing more starts.
std::uint32_t LaunchProcess(const std::string& commandLine);

/// The first of the system's limits of length that `commandLine` passes, measured on what
/// LaunchProcess and ProcessSet::Start would hand the system; nullopt when it passes none.
std::optional<CommandLength> CommandLineTooLong(const std::string& commandLine);

/// Child processes started without waiting, each with its standard input from the null device
/// and its standard output and standard error captured, read while it runs and handed over whole
/// when it ends. Started by the same rules as LaunchProcess: an interruption reaches them once,
/// and nothing starts after one. The owner waits for every command it started; one that still
/// runs when the set goes away is left to itself, its pipes closed.
class ProcessSet {
 public:
  /// A command that has ended, with the id Start gave.
  using Ended = EndedProcess;

  ProcessSet();
  ~ProcessSet();
  ProcessSet(const ProcessSet&) = delete;
  ProcessSet& operator=(const ProcessSet&) = delete;

  /// Starts `commandLine` and returns its id at once; a command that cannot start ends at once.
  std::uint64_t Start(const std::string& commandLine);
  /// The next command to end, once its process has exited: what is in its pipes then is its
  /// output (a process it left behind may hold them open). With `block` false, nullopt at once
  /// when none has ended yet; nullopt when nothing runs.
  std::optional<Ended> Wait(bool block);
  /// Commands started and not yet handed over by Wait.
  std::size_t Running() const;
  /// Makes the commands share one budget of `limit` jobs with everything they start, unless
  /// the set is under a jobserver already: make's jobserver (POSIX: a FIFO; Windows: a named
  /// semaphore), named in their MAKEFLAGS; once only. The POSIX FIFO is made by the first Start
  /// after the offer, so that an offer no command follows makes nothing. Under one, each command
  /// started beside others takes a token from it, and gives it back when it ends. Returns empty,
  /// or, when MAKEFLAGS names a jobserver the set cannot use, its word and why
  /// ("--jobserver-auth=3,4: descriptor 3 is not open ..."): then none is offered, and the owner
  /// should run one command at a time, as make does.
  std::string OfferJobs(std::size_t limit);
  /// Gives back every jobserver token held and removes the jobserver offered.
  void EndJobs();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// How many commands a ProcessSet may run at once: what the process may open, 1,024 at most.
std::size_t MaxRunningProcesses();

/// At least as many as the logical processors online, from one cheap question to the system;
/// 0 when there is no such answer.
std::size_t ProcessorBound();

/// Writes raw bytes to standard error at once; false, with the OS's words in `detail`, when the
/// write fails.
bool WriteStandardError(std::string_view bytes, std::string& detail);

/// The first interruption noted, by name ("SIGINT", "Ctrl-C", ...); empty while there is none.
std::string_view Interruption();

/// Ends the process as the interruption noted would have ended it uncaught: by the signal's
/// default action (POSIX) or with STATUS_CONTROL_C_EXIT (Windows). Without one, status 255.
[[noreturn]] void EndByInterruption();

/// True where file names ignore letter case and "\" separates them as "/" does (Windows).
bool WindowsNames();

/// True where the command interpreter's cd takes a "/d" switch before the directory (cmd.exe).
bool CdTakesDriveSwitch();

/// The command interpreter when COMSPEC is unset or empty: "/bin/sh" on POSIX; empty on
/// Windows, where the command line then starts with "/c" as it always has.
std::string_view DefaultInterpreter();

/// The switch the command interpreter takes before the command text: "-c" on POSIX (the flag
/// a POSIX shell is given), "/c" on Windows.
std::string_view InterpreterSwitch();

/// The line end of the text vexor writes itself: "\n" on POSIX, "\r\n" on Windows.
std::string_view LineEnd();

/// Milliseconds from an arbitrary fixed point; only differences are meaningful.
std::uint64_t ClockMilliseconds();

/// Microseconds from an arbitrary fixed point, which may differ from ClockMilliseconds's; only
/// differences are meaningful.
std::uint64_t ClockMicroseconds();

/// Appends `record` to the file (created when missing) with one write at its end, holding the
/// file's shared lock meanwhile, so that a rewrite under its exclusive lock cannot lose it. A
/// file whose last byte is no LF (a record cut short by a crash) gets CR LF in front of the
/// record, in the same write: the stub is never completed into a record, and the CR marks it.
FileStatus AppendRecord(const std::string& path, std::string_view record, std::string& detail);

/// Outcome of RewriteUnlessBusy.
enum class RewriteStatus { kRewritten, kUnchanged, kBusy, kFailed };

/// Takes the file's exclusive lock without waiting (kBusy while anyone holds its lock), and
/// when `rewrite`, which reads the file itself, makes a new text, replaces the file with that
/// text as WriteWholeFile does before the lock is let go. kUnchanged when `rewrite` gives
/// nullopt; kFailed, with the OS's words in `detail`, when the file cannot be opened or
/// replaced.
RewriteStatus RewriteUnlessBusy(const std::string& path,
                                const std::function<std::optional<std::string>()>& rewrite,
                                std::string& detail);

/// Reads the file from its start a piece of at most 64 KiB at a time, handing each to `piece`
/// until the end, so that a large file is never held whole. kOpenFailure or kReadError, with
/// the OS's words in `detail`, when it cannot be opened or read.
FileStatus ReadFileInPieces(const std::string& path,
                            const std::function<void(std::string_view)>& piece,
                            std::string& detail);

/// Sets the file's last-write time to the failed-output time: 1.2718281 seconds after 1970 on
/// POSIX, older than any real input; on Windows 1980-01-02 00:00:00.2718281 UTC, the earliest day
/// every Windows file system keeps. The fraction is there so that no tool gives the time by
/// chance where the file system keeps it (some package stores date every file one second after
/// 1970). False when that fails, and for a directory, which is never touched.
bool MarkFileOld(const std::string& path);

/// True for a time FileTime gives a file that MarkFileOld dated: the failed-output time, or what
/// a file system without its fraction keeps of it (any time from its whole second, on Windows
/// from two seconds before that, up to it).
bool IsMarkedOld(std::uint64_t time);

/// `bytes` of zeroed memory for a table read at random places, or nullptr when there is none;
/// large ones lie on huge pages where the system has them. Freed by FreeTable with the same
/// size.
void* AllocateTable(std::size_t bytes);
void FreeTable(void* memory, std::size_t bytes);

}  // namespace vexor::platform
