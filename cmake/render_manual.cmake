# Renders the Markdown manual as one HTML page: cmark makes the body, this wraps it in a document
# that names its encoding, so that a browser opened from the unpacked folder shows it right.
# Usage: cmake -DCMARK=... -DSOURCE=manual.md -DOUTPUT=manual.html -P render_manual.cmake
execute_process(COMMAND ${CMARK} --to html ${SOURCE} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark could not render ${SOURCE}")
endif()
string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${body}")
set(title "${CMAKE_MATCH_1}")

# The manual's links name its headings as the Markdown forges do: the heading's text in lower
# case, with spaces as "-" and other punctuation dropped. cmark gives headings no id; add them.
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" headings "${body}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "<[^>]*>" "" text "${heading}")
  string(TOLOWER "${text}" slug)
  string(REGEX REPLACE "[^a-z0-9 _-]" "" slug "${slug}")
  string(REPLACE " " "-" slug "${slug}")
  string(REGEX REPLACE "^<h([1-6])>" "<h\\1 id=\"${slug}\">" anchored "${heading}")
  string(REPLACE "${heading}" "${anchored}" body "${body}")
endforeach()
file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
</head>
<body>
${body}</body>
</html>
")
