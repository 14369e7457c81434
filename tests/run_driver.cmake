# Runs the driver with the given arguments and fails unless it exits 0 with
# nothing on stdout or stderr.
#   DRIVER          the executable
#   EMULATOR        what runs it, when it is built for another platform
#   ARGS            its arguments, a list
#   EMPTY_ARGUMENT  pass one empty argument instead
if(EMPTY_ARGUMENT)
  execute_process(COMMAND ${EMULATOR} ${DRIVER} ""
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${EMULATOR} ${DRIVER} ${ARGS}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
string(LENGTH "${out}" out_bytes)
string(LENGTH "${err}" err_bytes)
if(NOT status STREQUAL "0" OR NOT out_bytes EQUAL 0 OR NOT err_bytes EQUAL 0)
  message(FATAL_ERROR
    "driver: status ${status}, ${out_bytes} bytes on stdout, ${err_bytes} on stderr\n"
    "stdout: ${out}\nstderr: ${err}")
endif()
