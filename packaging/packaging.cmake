# What an installation holds, and the packages CPack makes of it: on Debian a package and a
# .tar.gz archive, for Windows a .zip archive and an installer.

# The packages carry the page, Quern in a browser, which needs emscripten to build.
if(QUERN_WEB_PAGE)
  include(${PROJECT_SOURCE_DIR}/cmake/web-page.cmake)
endif()

if(WIN32)
  # A folder to unzip anywhere, and a per-user installer of the same files: the program with its
  # error texts beside it, where a double click finds them (it starts the program in its own
  # folder), and what a Windows user can open: plain-text README and licence with CR LF, and the
  # guide as a web page.
  set(quern_windows ${PROJECT_SOURCE_DIR}/packaging/windows)
  # The title's underline is as long as the title.
  string(LENGTH "Quern ${PROJECT_VERSION}" quern_title_length)
  string(REPEAT "=" ${quern_title_length} QUERN_README_UNDERLINE)
  configure_file(${quern_windows}/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
                 NEWLINE_STYLE CRLF)
  find_program(QUERN_CMARK_GFM cmark-gfm REQUIRED
               DOC "cmark-gfm, which makes the guide, tables and all, a web page")
  set(quern_guide_page ${PROJECT_BINARY_DIR}/reading-the-output.html)
  add_custom_command(
    OUTPUT ${quern_guide_page}
    COMMAND ${CMAKE_COMMAND} -DCMARK=${QUERN_CMARK_GFM}
            -DGUIDE=${PROJECT_SOURCE_DIR}/doc/reading-the-output.md -DPAGE=${quern_guide_page}
            -P ${quern_windows}/guide-html.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/reading-the-output.md ${quern_windows}/guide-html.cmake
    VERBATIM)
  add_custom_target(quern_guide_page ALL DEPENDS ${quern_guide_page})
  install(TARGETS quern RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/run/ZEMTI.VRX ${PROJECT_BINARY_DIR}/README.txt
                ${PROJECT_BINARY_DIR}/LICENSE.txt ${quern_guide_page} ${quern_web_page}
          DESTINATION .)
else()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake.in ${PROJECT_BINARY_DIR}/uninstall.cmake
                 @ONLY)
  # Every folder the rules below install into, for the uninstall to know which ones it made.
  set(quern_install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/quern
                            ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
  if(QUERN_WEB_PAGE)
    list(APPEND quern_install_folders ${CMAKE_INSTALL_DATADIR}/doc-base)
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/note-install-folders.cmake.in
                 ${PROJECT_BINARY_DIR}/note-install-folders.cmake @ONLY)
  install(SCRIPT ${PROJECT_BINARY_DIR}/note-install-folders.cmake)
  install(TARGETS quern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # After a failure the program looks for its error texts in ../share/quern beside its own
  # folder, among other places.
  install(FILES ${PROJECT_SOURCE_DIR}/run/ZEMTI.VRX DESTINATION ${CMAKE_INSTALL_DATADIR}/quern)

  # The manual page and the changelog, compressed without a name or time stamp, so that
  # their bytes depend on their text alone.
  find_program(QUERN_GZIP gzip REQUIRED)
  set(quern_man ${PROJECT_BINARY_DIR}/packaging/quern.1)
  # A native package: its changelog is changelog.gz.
  set(quern_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
  add_custom_command(
    OUTPUT ${quern_man}.gz ${quern_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/quern.1 ${quern_man}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${quern_changelog}
    COMMAND ${QUERN_GZIP} -9nf ${quern_man} ${quern_changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/quern.1 ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(quern_compressed_docs ALL DEPENDS ${quern_man}.gz ${quern_changelog}.gz)
  install(FILES ${quern_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${quern_changelog}.gz
                ${PROJECT_SOURCE_DIR}/doc/reading-the-output.md ${PROJECT_SOURCE_DIR}/README.md
                ${quern_web_page}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(QUERN_WEB_PAGE)
    # The page registered as documentation, for the system's documentation browsers.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
            RENAME quern)
  endif()
  # lintian reads its overrides from the Debian package alone: cpack adds them there.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-only.cmake)
endif()

set(CPACK_PACKAGE_NAME quern)
set(CPACK_PACKAGE_VENDOR "The Quern authors")
set(CPACK_PACKAGE_CONTACT "The Quern authors <quern@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integer arithmetic shown flag by flag")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_QUERN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-time.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  # The installer's own script (NSIS.template.in) lies with the other Windows files.
  list(APPEND CMAKE_MODULE_PATH ${quern_windows})
  set(CPACK_QUERN_ICON ${quern_windows}/quern.ico)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Quern)
else()
  set(CPACK_GENERATOR DEB TGZ)
  # Named for the system it runs on, as the Windows archive is.
  set(CPACK_PACKAGE_FILE_NAME quern-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The first line is the summary above; CPack puts it in front of this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quern asks for two integers, turns each into a 32-flag sign-magnitude word
and computes their sum, difference and product with flag logic alone: a
ripple full adder, complement-and-add and shift-and-add. Each result is shown
as flags, as a decimal value and as the bit pattern of a single-precision
float, on the console and in a report file, exact to the byte.")
include(CPack)

if(WIN32 AND quern_build_tests)
  # The zip and the installer as a teacher and a learner meet them, under wine: made, unpacked
  # or installed, run, and uninstalled.
  add_test(NAME windows_packages
           COMMAND bash -c "\"$0\" --config CPackConfig.cmake >/dev/null && \"$1\" \"$3\" && \"$2\" \"$3\""
                   ${CMAKE_CPACK_COMMAND} ${PROJECT_SOURCE_DIR}/packaging/check-windows-zip
                   ${PROJECT_SOURCE_DIR}/packaging/check-windows-installer ${PROJECT_BINARY_DIR}
           WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(windows_packages PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
endif()
