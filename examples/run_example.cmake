# Runs one example for CTest: PROGRAM with ARGS in WORK_DIR (through
# EMULATOR when cross compiling; EMPTY_ARGUMENT: one empty argument
# instead), with INPUT repeated INPUT_REPEAT times on
# standard input; fails unless the exit status is STATUS and stdout and
# stderr, joined, match the regex OUTPUT.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(input_args)
if(NOT INPUT STREQUAL "")
  if(NOT INPUT_REPEAT)
    set(INPUT_REPEAT 1)
  endif()
  string(REPEAT "${INPUT}" ${INPUT_REPEAT} text)
  file(WRITE "${WORK_DIR}/input.txt" "${text}")
  set(input_args INPUT_FILE "${WORK_DIR}/input.txt")
endif()
set(run WORKING_DIRECTORY "${WORK_DIR}" ${input_args}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(EMPTY_ARGUMENT)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "" ${run})
else()
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGS} ${run})
endif()
message("exit status: ${status}\nstdout:\n${out}\nstderr:\n${err}")
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${status}")
endif()
if(NOT "${out}${err}" MATCHES "${OUTPUT}")
  message(FATAL_ERROR "the output does not match: ${OUTPUT}")
endif()
