# Runs gdb in batch mode on the sample program, which names the
# pretty-printers in its .debug_gdb_scripts section: gdb loads them itself
# once their folder is a safe path, with no `source` command. It keeps the results of its `print` commands ("$N = ...") and compares
# them with EXPECTED. Addresses of five or more hex digits differ from run to
# run, so each is replaced by @1, @2, ... in order of first appearance: the
# expected text still says which addresses are the same.
#
# Then it runs gdb once more without the safe path, in a home folder of its
# own, and checks that the manual's debugging page (MANUAL) quotes the lines
# of gdb's refusal that say
# what to add where (for the installed printer file and /home/you).
#
# cmake -DGDB=... -DPROGRAM=... -DPRINTERS=<the printer file> -DCOMMANDS=... -DEXPECTED=...
#       -DMANUAL=docs/debugging.md -P check_printers.cmake
if(NOT GDB OR NOT EXISTS "${GDB}")
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "gdb not found; CI must install the gdb package")
  endif()
  message(STATUS "gdb not found: gdb printer test skipped")
  return()
endif()

get_filename_component(printers_dir "${PRINTERS}" DIRECTORY)
execute_process(
  COMMAND "${GDB}" -batch -nx -iex "set debuginfod enabled off"
    -iex "add-auto-load-safe-path ${printers_dir}" -x "${COMMANDS}" "${PROGRAM}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)

# A result goes on over the lines that start with a space or "}" (`print
# pretty`). Semicolons would split the list of results, so they are kept
# out of it.
string(REPLACE ";" "<semicolon>" output "${output}")
string(REGEX MATCHALL "\\$[0-9]+ = [^\n]*(\n[ }][^\n]*)*" results "${output}")
list(JOIN results "\n" actual)
string(REPLACE "<semicolon>" ";" actual "${actual}\n")

# gdb's own type names carry the library's build-mode namespace, which
# follows the build type, where the type is keyed to the mode (BinaryTree,
# LinkedList; not TreeNode or ListEntry).
string(REGEX REPLACE "binary_tree::(checked|unchecked|deep_checked)(_no_exceptions)?::"
  "binary_tree::" actual "${actual}")

set(hex "[0-9a-f]")
string(REGEX MATCHALL "0x${hex}${hex}${hex}${hex}${hex}+" addresses "${actual}")
list(REMOVE_DUPLICATES addresses)
set(n 0)
foreach(address IN LISTS addresses)
  math(EXPR n "${n} + 1")
  string(REGEX REPLACE "${address}([^0-9a-f])" "@${n}\\1" actual "${actual}")
endforeach()

file(READ "${EXPECTED}" expected)
if(NOT actual STREQUAL expected)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/gdb_printers_actual.txt" "${actual}")
  message(FATAL_ERROR
    "gdb printed, after address renaming:\n${actual}\n"
    "expected (${EXPECTED}):\n${expected}\n"
    "(written to ${CMAKE_CURRENT_BINARY_DIR}/gdb_printers_actual.txt)\n"
    "gdb exit status ${status}; full output:\n${output}\n${errors}")
endif()
message(STATUS "gdb printed the expected text (${n} addresses renamed)")

# The refusal, as gdb prints it when the printer file is not trusted.
set(home "${CMAKE_CURRENT_BINARY_DIR}/gdb_home")
file(REMOVE_RECURSE "${home}")
file(MAKE_DIRECTORY "${home}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME "HOME=${home}"
    "${GDB}" -batch -nx -iex "set debuginfod enabled off" "${PROGRAM}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT 60)
string(REGEX MATCH "To enable execution of this file add\n[^\n]*\n[^\n]*" refusal "${output}${errors}")
if(NOT refusal)
  message(FATAL_ERROR "gdb did not refuse the printers without a safe path:\n${output}${errors}")
endif()
# As the manual shows it: the installed printer file, a home of /home/you, no
# indentation.
string(REPLACE "${PRINTERS}" "/opt/binary_tree/include/binary_tree/binary_tree_printers.py"
  quoted "${refusal}")
string(REPLACE "${home}" "/home/you" quoted "${quoted}")
string(REGEX REPLACE "\n[ \t]+" "\n" quoted "${quoted}")
file(READ "${MANUAL}" readme)
string(REGEX REPLACE "\n[ \t]+" "\n" readme "${readme}")
string(FIND "${readme}" "${quoted}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${MANUAL} does not quote gdb's refusal:\n${quoted}")
endif()
message(STATUS "${MANUAL} quotes gdb's refusal")
