# The documents of the Windows folder: the manual as HTML beside its Markdown, rendered at build
# time (cmark), and a short README.txt with the CR LF line ends that Notepad and cmd.exe expect.
find_program(VEXOR_CMARK cmark REQUIRED)

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/manual.html
                   COMMAND ${CMAKE_COMMAND} -DCMARK=${VEXOR_CMARK}
                           -DSOURCE=${PROJECT_SOURCE_DIR}/doc/manual.md
                           -DOUTPUT=${PROJECT_BINARY_DIR}/manual.html
                           -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/doc/manual.md
                           ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake VERBATIM)
add_custom_target(vexor_windows_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/manual.html)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)

install(FILES ${PROJECT_BINARY_DIR}/manual.html ${PROJECT_BINARY_DIR}/README.txt
        DESTINATION ${VEXOR_DOCDIR})
