#pragma once

#include <optional>
#include <string>

#include "support/command_log_record.h"
#include "support/depfile.h"
#include "support/host.h"

namespace vexor {

/// What the depfile at `path` lists; an error without a place (line 0) when it is no regular
/// file of at most 64 MiB (a FIFO would wait for a writer, a device may never end).
DepfilePrerequisites ReadDepfileOf(Host& system, const std::string& path);

/// What the depfile at `path` (a full path) lists now, as the command log's record for the
/// output `key`; nullopt when it is missing or cannot be read.
std::optional<DepfileRecord> RecordOfDepfile(Host& system, const std::string& path,
                                             const std::string& key);

}  // namespace vexor
