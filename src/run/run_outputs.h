#pragma once

#include <string>
#include <string_view>

#include "support/output.h"

namespace vexor {

/// Where a run's text goes besides its output sink: the part of the run that the driver routes
/// and the reports and notices write through.
struct RunOutputs {
  /// Where dependency lines explain their answers, one line each; null when nobody asked
  /// (the environment variable VEXOR_EXPLAIN).
  OutputSink* ExplainOut = nullptr;
  /// Where notices for standard error go, one line a write; null: not shown.
  OutputSink* Notices = nullptr;
  /// Where the standard error of a parallel block's commands goes, whole; null: to the output
  /// sink.
  OutputSink* CommandErrors = nullptr;
  /// Standard error, raw bytes: where a run that answers a question prints all but its answer;
  /// null: that text goes nowhere.
  OutputSink* ErrorOut = nullptr;
  /// Set while the run answers a question (--targets, --compdb): Run::Print goes to ErrorOut,
  /// and only Run::PrintAnswer reaches the output sink.
  bool Answering = false;
  /// The status line's format (see StatusText), shown while the run waits for the commands of
  /// a parallel block; empty: no status line.
  std::string StatusFormat;

  /// Writes `line` to Notices, when there is one.
  void Notice(std::string_view line) const {
    if (Notices != nullptr) Notices->write(line);
  }
};

}  // namespace vexor
