# What "cmake --install" puts where:
#   bin/quillet, bin/quillet-perft, -eval, -bench, -book, -egbbgen
#   share/quillet/quillet.ini, quillet-white.book, quillet-black.book, README-books.md
#   the bitbase directory (egbbdll.dll and its tables), installed by egbb/CMakeLists.txt
# The engine reads quillet.ini and the books from its working directory, so a front end must
# start it in share/quillet. The installed quillet.ini names the bitbase directory relative
# to share/quillet, so the installed tree can be moved as a whole.
# Included by the root CMakeLists.txt after the egbb directory, whose install directory it reads.
include(GNUInstallDirs)

set(QUILLET_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/quillet" CACHE STRING
  "Directory (below the install prefix) for quillet.ini and the opening books")
if(NOT DEFINED QUILLET_EGBB_INSTALL_DIR)
  set(QUILLET_EGBB_INSTALL_DIR "${QUILLET_DATA_INSTALL_DIR}/egbb")
endif()

install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool ${QUILLET_TOOLS} egbbgen)
  install(TARGETS quillet-${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
