# The documents a Debian package must carry, made at build time: the man page and the changelog
# compressed as Debian policy asks (gzip -9n: best compression, no name or time stamp, so the
# bytes depend on the text only), and a copyright file in the machine-readable format, whose
# licence text is the LICENSE file's.
find_program(VEXOR_GZIP gzip REQUIRED)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE VEXOR_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" VEXOR_COPYRIGHT "${VEXOR_LICENSE}")
set(VEXOR_COPYRIGHT "${CMAKE_MATCH_1}")
# The licence body after the copyright line, as a field: each line indented, empty ones as " .".
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" VEXOR_LICENSE_TEXT "${VEXOR_LICENSE}")
string(STRIP "${VEXOR_LICENSE_TEXT}" VEXOR_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" VEXOR_LICENSE_TEXT "${VEXOR_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " VEXOR_LICENSE_TEXT " ${VEXOR_LICENSE_TEXT}")
# The Source line names the home page, when the packager gave one (VEXOR_HOMEPAGE).
set(VEXOR_COPYRIGHT_SOURCE "")
if(VEXOR_HOMEPAGE)
  set(VEXOR_COPYRIGHT_SOURCE "Source: ${VEXOR_HOMEPAGE}\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
               ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)

set(VEXOR_COMPRESSED_DOCS)
foreach(doc doc/vexor.1 debian/changelog)
  if(doc MATCHES "^debian/")
    set(source ${PROJECT_BINARY_DIR}/${doc})
  else()
    set(source ${PROJECT_SOURCE_DIR}/${doc})
  endif()
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/${name}.gz
                     COMMAND ${VEXOR_GZIP} -9nc ${source} > ${PROJECT_BINARY_DIR}/debian/${name}.gz
                     DEPENDS ${source} VERBATIM)
  list(APPEND VEXOR_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/debian/${name}.gz)
endforeach()
add_custom_target(vexor_debian_docs ALL DEPENDS ${VEXOR_COMPRESSED_DOCS})

install(FILES ${PROJECT_BINARY_DIR}/debian/vexor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The release program is a static PIE; the override says why lintian's reading of it is wrong.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vexor)
