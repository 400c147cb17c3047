/*
 * Builds a web page that charts a run's commands and spans. TimelineJson writes the timeline as
 * JSON, ScriptSafeJson escapes that text for its place inside a script element, and
 * TimingsPageText sets the result between kPageHead and kPageTail. In the browser, the code in
 * kPageTail parses the data and draws from it, so the JSON keys, the ids in the head and the names
 * that code uses must change together. Times stay in microseconds until the page formats them.
 */
#include "driver/timings_page.h"

#include <nlohmann/json.hpp>

namespace vexor {

namespace {

using Json = nlohmann::ordered_json;

// Ends inside the open data element, so whatever is appended next becomes its content; kPageTail
// begins with the closing tag. The chart and the axis share a left margin of 7em, which lines up a
// tick with a bar at the same percentage.
constexpr std::string_view kPageHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>vexor timings</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.3em; }
h2 { font-size: 1.1em; margin-top: 1.5em; }
#figures td { padding: 0 1.5em 0 0; }
#chart { position: relative; border-left: 1px solid #999; margin-left: 7em; }
.lane { position: relative; height: 22px; border-bottom: 1px solid #eee; }
.lane-name { position: absolute; right: 100%; width: 6.5em; padding-right: 0.5em;
  text-align: right; font-size: 12px; line-height: 22px; color: #555; white-space: nowrap; }
.bar, .span { position: absolute; top: 2px; height: 18px; min-width: 1px; box-sizing: border-box;
  overflow: hidden; white-space: nowrap; font-size: 11px; line-height: 18px; padding: 0 2px; }
.bar { background: #6a9fd8; border: 1px solid #3d6fa8; color: #fff; }
.bar.failed { background: #d86a6a; border-color: #a83d3d; }
.bar.unfinished { background: #aaa; border-color: #777; }
.span { background: rgba(150, 120, 200, 0.35); border: 1px solid #8a6fc0; color: #333; }
.span.wait { background: rgba(230, 180, 80, 0.45); border-color: #c09030; }
#axis { position: relative; height: 18px; margin-left: 7em; font-size: 11px; color: #555; }
#axis span { position: absolute; transform: translateX(-50%); white-space: nowrap; }
table.list { border-collapse: collapse; }
table.list th, table.list td { border: 1px solid #ccc; padding: 2px 6px; text-align: left; }
table.list td.number { text-align: right; }
table.list td.command { font-family: monospace; word-break: break-all; }
#status.error { color: #b00; font-weight: bold; }
</style>
</head>
<body>
<h1>vexor timings</h1>
<table id="figures"></table>
<h2>Commands over time</h2>
<div id="chart"></div>
<div id="axis"></div>
<h2>Slowest commands</h2>
<table id="slowest" class="list">
<thead><tr><th>#</th><th>duration</th><th>name</th><th>slot</th><th>script line</th><th>exit code</th><th>command line</th></tr></thead>
<tbody></tbody>
</table>
<p id="status"></p>
<script type="application/json" id="timeline">)html";

// The data is read as text and parsed, never evaluated; every text of the run is set as text,
// never as markup.
constexpr std::string_view kPageTail = R"html(</script>
<script>
(function () {
  var status = document.getElementById('status');
  function fail(message) {
    status.textContent = 'error: ' + message;
    status.className = 'error';
  }
  window.addEventListener('error', function (event) { fail(event.message); });
  try {
    var data = JSON.parse(document.getElementById('timeline').textContent);
    var commands = data.commands;
    var end = data.wall;
    var sum = 0;
    var slots = 0;
    commands.forEach(function (c) {
      sum += c.duration;
      slots = Math.max(slots, c.slot);
      end = Math.max(end, c.start + c.duration);
    });
    data.spans.forEach(function (s) { end = Math.max(end, s.start + s.duration); });
    if (end === 0) end = 1;
    function time(us) {
      return us < 1e6 ? (us / 1e3).toFixed(1) + ' ms' : (us / 1e6).toFixed(2) + ' s';
    }
    function element(tag, className, text) {
      var e = document.createElement(tag);
      if (className) e.className = className;
      if (text !== undefined) e.textContent = text;
      return e;
    }
    function place(e, start, duration) {
      e.style.left = (100 * start / end) + '%';
      e.style.width = (100 * duration / end) + '%';
    }
    function exitText(c) { return c.exit === null ? 'still running' : String(c.exit); }

    var figures = document.getElementById('figures');
    [['wall time', time(data.wall)],
     ['sum of command times', time(sum)],
     ['parallelism', (data.wall > 0 ? sum / data.wall : 0).toFixed(2)],
     ['commands', String(commands.length)],
     ['slots used', String(slots)]].forEach(function (row) {
      var tr = element('tr');
      tr.appendChild(element('td', '', row[0]));
      tr.appendChild(element('td', '', row[1]));
      figures.appendChild(tr);
    });

    var chart = document.getElementById('chart');
    function addLane(name) {
      var lane = element('div', 'lane');
      lane.appendChild(element('div', 'lane-name', name));
      chart.appendChild(lane);
      return lane;
    }
    // Spans nest (a wait inside a target, a call inside its caller): each goes on the first
    // span lane that is free at its start, so the inner ones show beneath the outer.
    var spanLanes = [];
    var spanEnds = [];
    data.spans.forEach(function (s) {
      var row = 0;
      while (row < spanEnds.length && spanEnds[row] > s.start) ++row;
      if (row === spanLanes.length) spanLanes.push(addLane(row === 0 ? 'targets, waits' : ''));
      spanEnds[row] = s.start + s.duration;
      var e = element('div', 'span ' + s.kind, s.name);
      e.title = s.name + ' (' + s.kind + '), ' + time(s.duration) + ' from ' + time(s.start);
      place(e, s.start, s.duration);
      spanLanes[row].appendChild(e);
    });
    var lanes = [null];
    for (var i = 1; i <= slots; ++i) lanes.push(addLane('slot ' + i));
    commands.forEach(function (c) {
      var state = c.exit === null ? ' unfinished' : c.exit !== 0 ? ' failed' : '';
      var e = element('div', 'bar' + state, c.name);
      e.title = c.name + '\n' + time(c.duration) + ' from ' + time(c.start) +
          ', script line ' + c.line + ', exit code ' + exitText(c) + '\n' + c.command;
      place(e, c.start, c.duration);
      lanes[c.slot].appendChild(e);
    });
    var axis = document.getElementById('axis');
    for (var t = 0; t <= 4; ++t) {
      var tick = element('span', '', time(end * t / 4));
      tick.style.left = (25 * t) + '%';
      // The end labels stay inside the chart's width.
      if (t === 0) tick.style.transform = 'none';
      if (t === 4) tick.style.transform = 'translateX(-100%)';
      axis.appendChild(tick);
    }

    var slowest = commands.slice().sort(function (a, b) {
      return b.duration - a.duration || a.start - b.start;
    }).slice(0, 20);
    var body = document.querySelector('#slowest tbody');
    slowest.forEach(function (c, n) {
      var tr = element('tr');
      tr.appendChild(element('td', 'number', String(n + 1)));
      tr.appendChild(element('td', 'number', time(c.duration)));
      tr.appendChild(element('td', '', c.name));
      tr.appendChild(element('td', 'number', String(c.slot)));
      tr.appendChild(element('td', 'number', String(c.line)));
      tr.appendChild(element('td', 'number', exitText(c)));
      tr.appendChild(element('td', 'command', c.command));
      body.appendChild(tr);
    });
    if (status.className !== 'error') status.textContent = 'done';
  } catch (error) {
    fail(error && error.message ? error.message : String(error));
  }
})();
</script>
</body>
</html>
)html";

}  // namespace

std::string ScriptSafeJson(const std::string& json) {
  std::string safe;
  safe.reserve(json.size());
  for (char c : json) {
    switch (c) {
      case '<':
        // The doubled backslash puts a real backslash in the page; with a single one the C++
        // literal would hold the plain character again.
        safe += "\\u003c";
        break;
      case '>':
        safe += "\\u003e";
        break;
      case '&':
        safe += "\\u0026";
        break;
      default:
        // Backslashes pass through untouched, so escapes already in the JSON keep their meaning.
        safe += c;
    }
  }
  return safe;
}

std::string TimelineJson(const Timeline& timeline) {
  // Made an array up front so that a run without commands yields [] and not null, on which the
  // page's forEach would throw.
  Json commands = Json::array();
  for (const TimelineCommand& command : timeline.Commands()) {
    // A null exit code keeps a command still running apart from one that ended with 0: the page
    // greys the first and reddens any other nonzero code. The slot indexes the page's lane list,
    // whose entry 0 is null, so slots must start at 1; a slot 0 would stop the drawing with an
    // error.
    commands.push_back({{"start", command.start},
                        {"duration", command.duration},
                        {"slot", command.slot},
                        {"name", CommandDescription(command.output, command.command)},
                        {"command", command.command},
                        {"line", command.scriptLine},
                        {"output", command.output},
                        {"exit", command.exitCode ? Json(*command.exitCode) : Json(nullptr)}});
  }
  Json spans = Json::array();
  for (const TimelineSpan& span : timeline.Spans()) {
    // The kind also becomes a CSS class, which gives waits their own colour. The page puts a span
    // on the first lane that is free: beside a target from 0 to 1200000, a wait from 5000 to 45000
    // goes to the second lane, and a wait at 205000 finds that lane free again.
    spans.push_back({{"kind", SpanKindName(span.kind)},
                     {"name", span.name},
                     {"start", span.start},
                     {"duration", span.duration}});
  }
  // The page scales to the latest end it finds, not just to the wall time: with a wall time of 100
  // and a command from 80 lasting 40, the scale is 120 and the bar fills the last third.
  // Parallelism is the summed command time over the wall time.
  Json data = {{"wall", timeline.WallTime()},
               {"commands", std::move(commands)},
               {"spans", std::move(spans)}};
  // Indent -1 writes everything on one line. The library's default handler throws on invalid
  // UTF-8, so without replace one stray byte in a command would cost the whole page.
  return data.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string TimingsPageText(const Timeline& timeline) {
  std::string page(kPageHead);
  // Escaping has to follow the dump: done on the strings before it, the dump would double the
  // backslashes and the page would show the escape codes as text.
  page += ScriptSafeJson(TimelineJson(timeline));
  page += kPageTail;
  return page;
}

}  // namespace vexor
