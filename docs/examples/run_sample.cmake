# Runs one of the manual's samples for CTest: PROGRAM (through EMULATOR when
# cross compiling) in WORK_DIR must exit with status 0, write nothing to
# stderr, and write to stdout exactly what the file EXPECTED holds, or
# nothing when there is no such file.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
# A Windows build run under Wine ends its lines with \r\n.
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "the sample wrote to stderr:\n${err}")
endif()
set(expected "")
if(EXISTS "${EXPECTED}")
  file(READ "${EXPECTED}" expected)
endif()
if(NOT out STREQUAL expected)
  file(WRITE "${WORK_DIR}/actual.txt" "${out}")
  if(EXISTS "${EXPECTED}")
    message(FATAL_ERROR "the output differs from ${EXPECTED}:\n${out}\n"
      "(written to ${WORK_DIR}/actual.txt)")
  endif()
  message(FATAL_ERROR "the sample prints, but there is no ${EXPECTED} to compare with:\n${out}")
endif()
message(STATUS "output as expected (${EXPECTED})")
