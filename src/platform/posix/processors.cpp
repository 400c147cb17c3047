// What bounds the number of processors, on POSIX.

#include <unistd.h>

#ifdef VEXOR_HAVE_SYS_SCHED_GETAFFINITY
#include <sys/syscall.h>
#endif

#include "platform/platform.h"

namespace vexor::platform {

std::size_t ProcessorBound() {
#ifdef VEXOR_HAVE_SYS_SCHED_GETAFFINITY
  // The kernel copies out its whole processor mask and answers how many bytes that took: a bit
  // for every processor it can ever have, so at least one for each online. The C library's
  // wrapper keeps that count to itself, hence the bare call.
  unsigned long mask[128];
  long bytes = ::syscall(SYS_sched_getaffinity, 0, sizeof mask, mask);
  return bytes > 0 ? static_cast<std::size_t>(bytes) * 8 : 0;
#else
  // The processors configured, online or not (where a system counts them cheaply, as the BSDs
  // and macOS do with one sysctl).
  long configured = ::sysconf(_SC_NPROCESSORS_CONF);
  return configured > 0 ? static_cast<std::size_t>(configured) : 0;
#endif
}

}  // namespace vexor::platform
