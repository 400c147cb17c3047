# Installation and packages: the program, its man page, manual, examples, editor files and shell
# completion, each where its ecosystem looks for it. CPack makes a .deb from the POSIX build and
# a .zip from the mingw build.
include(GNUInstallDirs)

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
              ${PROJECT_SOURCE_DIR}/doc/manual.md
        DESTINATION ${VEXOR_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${VEXOR_DOCDIR}/examples
        PATTERN ".gitignore" EXCLUDE PATTERN "build" EXCLUDE)

if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/vexor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/editors/bash-completion/vexor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vim/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
  install(FILES ${PROJECT_SOURCE_DIR}/editors/textmate/vexor.tmLanguage.json
                ${PROJECT_SOURCE_DIR}/editors/textmate/package.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vexor/textmate)
endif()

set(CPACK_PACKAGE_NAME vexor)
set(CPACK_PACKAGE_VENDOR "The vexor developers")
set(CPACK_PACKAGE_CONTACT "The vexor developers <vexor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Build-script processor for the command line")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # A zip unpacks into one folder: vexor.exe at its top beside the documents.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/vexor")
endif()
include(CPack)
