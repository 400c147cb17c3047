/*
 * Checks the page in three stages: the escaping on small texts, the JSON against the timeline it
 * was made from, and the finished page as text. JSON is mostly compared after parsing, so key
 * order and spacing do not matter there. The page's own code is only searched, never run.
 */
#include "driver/timings_page.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/sample_timeline.h"

namespace vexor {
namespace {

using nlohmann::json;

// Each case pairs a JSON text with its exact escaped form; the last one holds only quotes and
// backslashes and must come out unchanged.
TEST(ScriptSafeJson, NoTextCanCloseTheScriptElement) {
  struct {
    const char* json;
    const char* safe;
  } cases[] = {
      {R"({"a":"</script>"})", R"({"a":"\u003c/script\u003e"})"},
      {R"(["<!--","-->"])", R"(["\u003c!--","--\u003e"])"},
      {R"("a && b")", R"("a \u0026\u0026 b")"},
      {R"("plain \"quoted\" \\ text")", R"("plain \"quoted\" \\ text")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ScriptSafeJson(c.json), c.safe);
    // Still the same JSON value.
    EXPECT_EQ(json::parse(ScriptSafeJson(c.json)), json::parse(c.json));
  }
}

TEST(TimelineJson, HoldsEveryCommandAndSpan) {
  const Timeline timeline = kit::SampleTimeline();
  const json data = json::parse(TimelineJson(timeline));
  EXPECT_EQ(data.at("wall"), 1'200'000);
  // Asserted, not just expected, because the loop below indexes 25 entries on both sides.
  ASSERT_EQ(data.at("commands").size(), 25u);
  for (std::size_t i = 0; i < 25; ++i) {
    const TimelineCommand& command = timeline.Commands()[i];
    const json& entry = data.at("commands")[i];
    SCOPED_TRACE(command.command);
    EXPECT_EQ(entry.at("start"), command.start);
    EXPECT_EQ(entry.at("duration"), command.duration);
    EXPECT_EQ(entry.at("slot"), command.slot);
    EXPECT_EQ(entry.at("line"), command.scriptLine);
    EXPECT_EQ(entry.at("output"), command.output);
    EXPECT_EQ(entry.at("name"), CommandDescription(command.output, command.command));
    if (command.exitCode) {
      EXPECT_EQ(entry.at("exit"), *command.exitCode);
    } else {
      EXPECT_TRUE(entry.at("exit").is_null());
    }
  }
  // Fixed values back up the loop, which would miss a sample that had lost its failed or its still
  // running command.
  EXPECT_EQ(data.at("commands")[9].at("exit"), 1);
  EXPECT_TRUE(data.at("commands")[24].at("exit").is_null());
  ASSERT_EQ(data.at("spans").size(), 7u);
  // Comparing the whole object also catches a missing or an extra key.
  EXPECT_EQ(data.at("spans")[0],
            json::parse(R"({"kind":"target","name":"[BUILD]","start":0,"duration":1200000})"));
  EXPECT_EQ(data.at("spans")[1],
            json::parse(R"({"kind":"wait","name":"wait","start":5000,"duration":40000})"));
}

// The page fetches nothing, and its data element holds the timeline's JSON whole, with nothing
// in it that ends the element early.
TEST(TimingsPage, EmbedsTheDataSafelyAndFetchesNothing) {
  const Timeline timeline = kit::SampleTimeline();
  const std::string page = TimingsPageText(timeline);
  const std::string open = R"(<script type="application/json" id="timeline">)";
  const std::size_t start = page.find(open);
  ASSERT_NE(start, std::string::npos);
  const std::size_t dataStart = start + open.size();
  // Takes the first closing tag after the data, as a browser would: a tag let through from a
  // command would cut the data short and fail the checks below.
  const std::size_t end = page.find("</script>", dataStart);
  ASSERT_NE(end, std::string::npos);
  const std::string data = page.substr(dataStart, end - dataStart);
  EXPECT_EQ(data.find_first_of("<>&"), std::string::npos);
  EXPECT_EQ(json::parse(data), json::parse(TimelineJson(timeline)));
  // Two script elements, the data and the code: the command's markup made none of its own.
  std::size_t scripts = 0;
  // Counts opening tags only, since a closing tag has a slash after its bracket.
  for (std::size_t at = page.find("<script"); at != std::string::npos;
       at = page.find("<script", at + 1))
    ++scripts;
  EXPECT_EQ(scripts, 2u);
  // The search covers the embedded data too, so a sample command containing one of these texts
  // would fail here as well.
  for (const char* fetch : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    SCOPED_TRACE(fetch);
    EXPECT_EQ(page.find(fetch), std::string::npos);
  }
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
}

}  // namespace
}  // namespace vexor
