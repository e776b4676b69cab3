# What `cmake --install` puts in place, and the Debian package made of it.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME tangle)
set(package_docdir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/changelog)

# A new version needs its entry at the top of the changelog.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()

# The copyright file in the machine-readable format, holders and terms taken
# from LICENSE: the terms indented by one space, a blank line written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.+)")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line followed by the terms")
endif()
set(license_holders ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" license_terms)
string(REGEX REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REPLACE "\n" "\n " license_terms " ${license_terms}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${packaging_dir}/copyright @ONLY)

# Manual pages and the changelog go out as Debian wants them: gzip -9n, the
# best compression with no name or time stamp inside.
set(compressed)
foreach(source man/tanglenote.1 man/tangleword.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${packaging_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${packaging_dir}/${name}
    COMMAND gzip -9nf ${packaging_dir}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed ${packaging_dir}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

install(TARGETS tanglenote tangleword RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/tanglenote.1.gz ${packaging_dir}/tangleword.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/copyright ${packaging_dir}/changelog.gz DESTINATION ${package_docdir})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
# The bash completion files, one per program: bash looks for the command's name.
set(bash_completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
foreach(program tanglenote tangleword)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/tangle.bash DESTINATION ${bash_completion_dir}
    RENAME ${program})
endforeach()

set(CPACK_PACKAGE_VENDOR "the Tangle team")
# No mail host of our own: the lintian overrides say so.
set(CPACK_PACKAGE_CONTACT "the Tangle team <tangle@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text encoder and cryptogram puzzle maker for the terminal")
# Wrapped to fit an 80-column screen, as the package tools show it.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/description)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The line editor's library is loaded when a line is first edited at a
# terminal, not linked: the package tools cannot see it, so it is named here
# (Debian's package of the soname terminal/ loads).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libedit2")
# Printing runs lpr, or lp where there is no lpr.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-bsd | cups-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
