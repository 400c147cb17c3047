/*
 * Builds the timeline from fixed times instead of a real clock, so each call gives the same one.
 * Each round starts its four commands, opens a wait, ends the commands and closes the wait at the
 * latest end.
 */
#include "kit/sample_timeline.h"

#include <algorithm>
#include <string>

namespace kit {

vexor::Timeline SampleTimeline() {
  using vexor::SpanKind;
  constexpr std::uint64_t kStart = 5'000'000;  // the clock when the run started, in µs
  constexpr std::uint64_t kMs = 1'000;
  vexor::Timeline timeline(kStart);
  timeline.BeginSpan(SpanKind::kTarget, "[BUILD]", kStart);
  for (std::uint32_t round = 0; round < 6; ++round) {
    const std::uint64_t start = kStart + kMs + round * 200 * kMs;
    for (std::uint32_t n = round * 4; n < round * 4 + 4; ++n) {
      const std::string unit = "unit" + std::to_string(n);
      std::string command = "gcc -O2 -c src/" + unit + ".c -o obj/" + unit + ".o";
      std::string output = "obj/" + unit + ".o";
      if (n == 5) {
        command = "echo '</script><script>document.title=\"x\"</script> <!-- a & b' \xff";
        output.clear();
      }
      timeline.StartCommand(n, start + (n % 4) * kMs, command, 10 + n, output);
    }
    const std::size_t wait = timeline.BeginSpan(SpanKind::kWait, "wait", start + 4 * kMs);
    std::uint64_t last = 0;
    for (std::uint32_t n = round * 4; n < round * 4 + 4; ++n) {
      // In round 2, command 8 runs 20 + 7 * 8 = 76 ms but command 9 only 20 ms, so ends do not
      // follow command order and the wait needs their maximum.
      const std::uint64_t end = start + (n % 4) * kMs + (20 + 7 * (n % 9)) * kMs;
      timeline.EndCommand(n, end, n == 9 ? 1 : 0);
      last = std::max(last, end);
    }
    timeline.EndSpan(wait, last);
  }
  // Neither this command nor the target's span is ended before Close, so both are still open then.
  timeline.StartCommand(24, kStart + 1'000 * kMs, "gcc -O2 -c src/lvm.c -o obj/lvm.o", 40,
                        "obj/lvm.o");
  timeline.Close(kStart + 1'200 * kMs);
  return timeline;
}

}  // namespace kit
