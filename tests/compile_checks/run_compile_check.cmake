# Compiles a program that must be refused and checks the refusal: the
# compiler must fail, its output must match EXPECTED, and it must take no
# more than MAX_LINES lines (one clear message, not pages of instantiation
# notes).
#
# cmake "-DCOMMAND=compiler;flags;...;source" -DEXPECTED=regex -DMAX_LINES=n
#       -P run_compile_check.cmake
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(output "${out}${err}")
string(REGEX MATCHALL "\n" newlines "${output}")
list(LENGTH newlines lines)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "the program compiled; it must be refused")
endif()
if(NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "the compiler's output does not match: ${EXPECTED}")
endif()
if(lines GREATER MAX_LINES)
  message(FATAL_ERROR "${lines} lines of compiler output, more than ${MAX_LINES}")
endif()
message(STATUS "refused in ${lines} lines, with the expected message")
