# What "cmake --install" puts where:
#   bin/quillet, bin/quillet-perft, -eval, -bench, -book, -egbbgen
#   share/quillet/quillet.ini, quillet-white.book, quillet-black.book, README-books.md
#   the bitbase directory (egbbdll.dll and its tables), installed by egbb/CMakeLists.txt
#   share/man/man6/quillet.6 and quillet-tools.6, with a page for each tool's name that
#   leads to quillet-tools.6
# The engine reads quillet.ini and the books from its working directory, so a front end must
# start it in share/quillet. The installed quillet.ini names the bitbase directory relative
# to share/quillet, so the installed tree can be moved as a whole.
# On Windows everything goes into one folder, the one WinBoard starts the engine in:
#   quillet.exe and the tools, quillet.ini, the books and README.md side by side, and the
#   bitbase directory egbb\ below them ("path egbb/" in quillet.ini)
# and "cpack" (or the "package" target) packs that folder into quillet-<version>-win64.zip.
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

# The installed quillet.ini is the source one with its "path" line pointing from the data
# directory to the bitbase directory (with the trailing separator the engine expects).
file(RELATIVE_PATH quillet_egbb_relative "/prefix/${QUILLET_DATA_INSTALL_DIR}"
  "/prefix/${QUILLET_EGBB_INSTALL_DIR}")
if(quillet_egbb_relative STREQUAL "")
  set(quillet_egbb_path "./")
else()
  set(quillet_egbb_path "${quillet_egbb_relative}/")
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

if(NOT WIN32)
  # The manual pages, where Debian's chess engines keep theirs. Each tool's name gets a page
  # that sources the one page of the tools, so "man quillet-book" finds it.
  set(QUILLET_MAN_DIR ${CMAKE_CURRENT_LIST_DIR}/../man)
  install(FILES ${QUILLET_MAN_DIR}/quillet.6 ${QUILLET_MAN_DIR}/quillet-tools.6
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
  set(CPACK_PACKAGE_NAME quillet)
  set(CPACK_PACKAGE_VERSION 2.73)
  set(CPACK_PACKAGE_FILE_NAME quillet-2.73-win64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
endif()
