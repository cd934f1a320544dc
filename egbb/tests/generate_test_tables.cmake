# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

# Generates the tables the tests read into DIR, unless DIR already holds the tables of this
# very generator: a run of the tests after a rebuild that left the generator unchanged reuses
# them. Called as: cmake -DGENERATOR=... -DDIR=... -DENDINGS="kqk;krk;..." -P this file, with
# -DEMULATOR=... when the generator runs through an emulator (wine for a Windows build).
file(SHA256 "${GENERATOR}" generator_hash)
set(stamp "${DIR}/generator.sha256")
if(EXISTS "${stamp}")
  file(READ "${stamp}" made_by)
  if(made_by STREQUAL generator_hash)
    message(STATUS "Test tables in ${DIR} are up to date")
    return()
  endif()
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND ${EMULATOR} "${GENERATOR}" "${DIR}" ${ENDINGS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Generating the test tables failed: ${result}")
endif()
file(WRITE "${stamp}" "${generator_hash}")
