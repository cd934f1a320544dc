# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

# What "cmake --install" puts where:
#   bin/quillet, bin/quillet-perft, -eval, -bench, -book, -egbbgen
#   share/quillet/quillet.ini, quillet-white.book, quillet-black.book, README-books.md
#   the bitbase directory (egbbdll.dll and its tables), installed by egbb/CMakeLists.txt
#   share/man/man6/quillet.6 and quillet-tools.6, with a page for each tool's name that
#   leads to quillet-tools.6
#   share/doc/quillet/COPYING, the licence
# The engine reads quillet.ini and the books from its working directory, so a front end must
# start it in share/quillet. The installed quillet.ini names the bitbase directory relative
# to share/quillet, so the installed tree can be moved as a whole; an absolute
# QUILLET_EGBB_INSTALL_DIR is named as it is.
# On Windows everything goes into one folder, the one WinBoard starts the engine in:
#   quillet.exe and the tools (stripped), quillet.ini, the books, README.md, COPYING.txt and
#   the quick start QUICKSTART.txt side by side, and the bitbase directory egbb\ below them
#   ("path egbb/" in quillet.ini)
# and "cpack" (or the "package" target) packs that folder into quillet-<version>-win64.zip.
# The version comes from project(), and --help and the manual pages name the places below the
# prefix configured (CMAKE_INSTALL_PREFIX), written into them when the build is configured.
# Included by the root CMakeLists.txt after the egbb directory, whose install directory it reads.
include(GNUInstallDirs)

if(WIN32)
  set(quillet_bin_default ".")
  set(quillet_data_default ".")
else()
  set(quillet_bin_default "${CMAKE_INSTALL_BINDIR}")
  set(quillet_data_default "${CMAKE_INSTALL_DATADIR}/quillet")
endif()
set(QUILLET_BIN_INSTALL_DIR "${quillet_bin_default}" CACHE STRING
  "Directory (below the install prefix) for the engine and its tools")
set(QUILLET_DATA_INSTALL_DIR "${quillet_data_default}" CACHE STRING
  "Directory (below the install prefix) for quillet.ini and the opening books")
if(NOT DEFINED QUILLET_EGBB_INSTALL_DIR)
  set(QUILLET_EGBB_INSTALL_DIR "${QUILLET_DATA_INSTALL_DIR}/egbb")
endif()

install(TARGETS quillet RUNTIME DESTINATION ${QUILLET_BIN_INSTALL_DIR})
foreach(tool ${QUILLET_TOOLS} egbbgen)
  install(TARGETS quillet-${tool} RUNTIME DESTINATION ${QUILLET_BIN_INSTALL_DIR})
endforeach()

set(QUILLET_BOOK_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/books)
install(FILES ${QUILLET_BOOK_DIR}/quillet-white.book ${QUILLET_BOOK_DIR}/quillet-black.book
  DESTINATION ${QUILLET_DATA_INSTALL_DIR})
install(FILES ${QUILLET_BOOK_DIR}/README.md DESTINATION ${QUILLET_DATA_INSTALL_DIR}
  RENAME README-books.md)

# The full installed place of an install directory: as given when absolute, else below the
# configured prefix.
function(quillet_full_dir dir out)
  if(IS_ABSOLUTE "${dir}")
    set(full "${dir}")
  elseif(dir STREQUAL ".")
    set(full "${CMAKE_INSTALL_PREFIX}")
  else()
    set(full "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  string(REGEX REPLACE "(.)/+$" "\\1" full "${full}")
  set(${out} "${full}" PARENT_SCOPE)
endfunction()
quillet_full_dir("${QUILLET_BIN_INSTALL_DIR}" QUILLET_FULL_BIN_DIR)
quillet_full_dir("${QUILLET_DATA_INSTALL_DIR}" QUILLET_FULL_DATA_DIR)
quillet_full_dir("${QUILLET_EGBB_INSTALL_DIR}" QUILLET_FULL_EGBB_DIR)
set(QUILLET_FULL_DOC_DIR "${CMAKE_INSTALL_FULL_DOCDIR}")

# The installed quillet.ini is the source one with its "path" line pointing from the data
# directory to the bitbase directory (with the trailing separator the engine expects): relative
# when both lie below the prefix, so that the tree can be moved, else absolute.
if(IS_ABSOLUTE "${QUILLET_EGBB_INSTALL_DIR}" OR IS_ABSOLUTE "${QUILLET_DATA_INSTALL_DIR}")
  set(quillet_egbb_path "${QUILLET_FULL_EGBB_DIR}/")
else()
  file(RELATIVE_PATH quillet_egbb_relative "/prefix/${QUILLET_DATA_INSTALL_DIR}"
    "/prefix/${QUILLET_EGBB_INSTALL_DIR}")
  if(quillet_egbb_relative STREQUAL "")
    set(quillet_egbb_path "./")
  else()
    set(quillet_egbb_path "${quillet_egbb_relative}/")
  endif()
endif()
file(READ ${QUILLET_BOOK_DIR}/quillet.ini quillet_ini)
string(REGEX REPLACE "(^|\n)path [^\n]*" "\\1path ${quillet_egbb_path}" quillet_ini_installed
  "${quillet_ini}")
if(quillet_ini_installed STREQUAL quillet_ini AND NOT quillet_ini MATCHES "(^|\n)path ")
  string(APPEND quillet_ini_installed "path ${quillet_egbb_path}\n")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-data/quillet.ini
  CONTENT "${quillet_ini_installed}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILLET_BOOK_DIR}/quillet.ini)
install(FILES ${CMAKE_BINARY_DIR}/install-data/quillet.ini
  DESTINATION ${QUILLET_DATA_INSTALL_DIR})

# The version and the installed places for the programs' --help and --version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in
  ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
target_include_directories(quillet_flags INTERFACE ${CMAKE_BINARY_DIR}/generated)

# The licence: beside the documentation, and in the Windows folder as a text file with CR LF
# line ends.
set(QUILLET_LICENCE ${CMAKE_CURRENT_LIST_DIR}/../COPYING)
if(WIN32)
  configure_file(${QUILLET_LICENCE} ${CMAKE_BINARY_DIR}/install-data/COPYING.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/install-data/COPYING.txt
    DESTINATION ${QUILLET_DATA_INSTALL_DIR})
else()
  install(FILES ${QUILLET_LICENCE} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(NOT WIN32)
  # The manual pages, where Debian's chess engines keep theirs, with the version and the
  # installed places written in: build/man/ holds them as installed. Each tool's name gets a
  # page that sources the one page of the tools, so "man quillet-book" finds it.
  set(QUILLET_MAN_DIR ${CMAKE_CURRENT_LIST_DIR}/../man)
  foreach(page quillet.6 quillet-tools.6)
    configure_file(${QUILLET_MAN_DIR}/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/man/quillet.6 ${CMAKE_BINARY_DIR}/man/quillet-tools.6
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  foreach(tool ${QUILLET_TOOLS} egbbgen)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-man/quillet-${tool}.6
      CONTENT ".so man6/quillet-tools.6\n")
    install(FILES ${CMAKE_BINARY_DIR}/install-man/quillet-${tool}.6
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endforeach()
endif()

if(WIN32)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md DESTINATION ${QUILLET_DATA_INSTALL_DIR})
  # The quick start, with the CR LF line ends of a Windows text file whatever the build host.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-quickstart.txt.in
    ${CMAKE_BINARY_DIR}/install-data/QUICKSTART.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/install-data/QUICKSTART.txt
    DESTINATION ${QUILLET_DATA_INSTALL_DIR})
  set(CPACK_PACKAGE_NAME quillet)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME quillet-${PROJECT_VERSION}-win64)
  # The programs in the zip are stripped: the zip stays small and users get no debug data.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
endif()
