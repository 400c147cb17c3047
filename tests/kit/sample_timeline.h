#pragma once

// A fixed timeline of a parallel build, for the tests of what is written from one.

#include "run/timeline.h"

namespace kit {

/// A run of 1.2 s: the target's span; 24 commands in six rounds of four started 200 ms apart,
/// command n running 20 ms + 7 ms * (n % 9) (1,089 ms in all), each round's ends behind a wait;
/// command 9 failed with exit code 1; command 5 has no output and a line holding markup
/// ("</script>", a comment opener, "&") and a byte that is not UTF-8; then one command started
/// at 1,000 ms and still running when the run ends (200 ms). Closed.
vexor::Timeline SampleTimeline();

}  // namespace kit
