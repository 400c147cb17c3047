# Installation and packages: the program, its man page, manual, examples, editor files and shell
# completion, each where its ecosystem looks for it. CPack makes a .deb from the POSIX build and
# a .zip from the mingw build.
include(GNUInstallDirs)

# vexor has no home page of its own: a packager who publishes one gives it here, and the .deb's
# Homepage field and the copyright file's Source line name it. Empty, both are left out, which
# the Debian formats allow.
set(VEXOR_HOMEPAGE "" CACHE STRING "The project's home page, for the packages; empty: none")
# No mailing list exists yet: the reserved .invalid domain says so, and a packager who has an
# address gives it here.
set(VEXOR_PACKAGE_CONTACT "The vexor developers <vexor@vexor.invalid>")

if(WIN32)
  # Windows users unpack a folder: the program at its top, the documents beside it.
  set(VEXOR_BINDIR .)
  set(VEXOR_DOCDIR .)
else()
  set(VEXOR_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(VEXOR_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS vexor RUNTIME DESTINATION ${VEXOR_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/doc/manual.md ${PROJECT_SOURCE_DIR}/doc/timings.png
        DESTINATION ${VEXOR_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${VEXOR_DOCDIR}/examples
        PATTERN ".git*" EXCLUDE PATTERN "build" EXCLUDE)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_docs.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
  install(FILES ${PROJECT_SOURCE_DIR}/editors/bash-completion/vexor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  # The vim of a prefix reads PREFIX/share/vim/vimfiles; Debian's own vim reads it under /usr
  # only, and the README gives the one line that adds another prefix's folder.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
  install(FILES ${PROJECT_SOURCE_DIR}/editors/textmate/vexor.tmLanguage.json
                ${PROJECT_SOURCE_DIR}/editors/textmate/package.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vexor/textmate)
endif()

set(CPACK_PACKAGE_NAME vexor)
set(CPACK_PACKAGE_VENDOR "The vexor developers")
set(CPACK_PACKAGE_CONTACT "${VEXOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Build-script processor for the command line")
# The extended description, in lines that a terminal shows whole (lintian asks for 80 at most).
set(CPACK_PACKAGE_DESCRIPTION
    "vexor reads a build script made of named sections and runs the lines of one
target section from top to bottom. Command lines run through the shell;
directives of a small language define macros, choose lines, loop over words,
write generated files and print messages; dependency lines rebuild only what
is older than its sources.

The package holds the program, its manual and man page, examples, bash
completion, and syntax files for vim and for editors that read TextMate
grammars.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # A zip unpacks into one folder: vexor.exe at its top beside the documents.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  # Debian ships binaries stripped; the build tree keeps its symbols for debugging.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(VEXOR_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VEXOR_HOMEPAGE}")
  endif()
endif()
include(CPack)
