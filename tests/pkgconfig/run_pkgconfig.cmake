# Installs BUILD_DIR's project, moves the installed tree elsewhere, and builds
# and runs SOURCE with CXX_COMPILER and the flags `pkg-config --cflags
# binary_tree` gives when it searches that tree alone. Prints "skipped: ..."
# and succeeds when pkg-config is missing or the build cross compiles.
# With PREFIX, the package already installed there (an unpacked or installed
# .deb) is used instead; a PREFIX of /usr is found by pkg-config's own search.
cmake_minimum_required(VERSION 3.25)
foreach(variable WORK_DIR CXX_COMPILER SOURCE EXPECTED_VERSION)
  if(NOT ${variable})
    message(FATAL_ERROR "run_pkgconfig.cmake needs -D${variable}=...")
  endif()
endforeach()

if(CROSSCOMPILING)
  message("skipped: the program would need the target system to run")
  return()
endif()
find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG_EXECUTABLE)
  message("skipped: pkg-config not found")
  return()
endif()

function(run output_variable)
  message(STATUS "running: ${ARGN}")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()

# Installed in one place and used from another: a .pc file that named the
# install prefix would send the compiler to a folder that is gone.
if(PREFIX)
  set(prefix "${PREFIX}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
elseif(BUILD_DIR)
  set(staging "${WORK_DIR}/staging")
  set(prefix "${WORK_DIR}/moved")
  run(ignored "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${staging}" ${config_args})
  file(RENAME "${staging}" "${prefix}")
else()
  message(FATAL_ERROR "run_pkgconfig.cmake needs -DBUILD_DIR=... or -DPREFIX=...")
endif()

set(pc_file "${prefix}/share/pkgconfig/binary_tree.pc")
if(NOT EXISTS "${pc_file}")
  message(FATAL_ERROR "not installed: ${pc_file}")
endif()

# Only the installed tree: neither the system's .pc files nor a user's;
# /usr through pkg-config's own search alone.
if(prefix STREQUAL "/usr")
  unset(ENV{PKG_CONFIG_PATH})
  unset(ENV{PKG_CONFIG_LIBDIR})
else()
  set(ENV{PKG_CONFIG_PATH} "${prefix}/share/pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/share/pkgconfig")
endif()
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

run(version "${PKG_CONFIG_EXECUTABLE}" --modversion binary_tree)
if(NOT version STREQUAL EXPECTED_VERSION)
  message(FATAL_ERROR "pkg-config gives version '${version}', the project is ${EXPECTED_VERSION}")
endif()
run(cflags "${PKG_CONFIG_EXECUTABLE}" --cflags binary_tree)
message(STATUS "binary_tree cflags: ${cflags}")
separate_arguments(cflags_list UNIX_COMMAND "${cflags}")

# The flags name the installed include folder and the language level.
set(include_dirs)
foreach(flag IN LISTS cflags_list)
  if(flag MATCHES "^-I(.+)$")
    file(REAL_PATH "${CMAKE_MATCH_1}" include_dir)
    list(APPEND include_dirs "${include_dir}")
  endif()
endforeach()
file(REAL_PATH "${prefix}/include" expected_include_dir)
if(NOT include_dirs STREQUAL expected_include_dir)
  message(FATAL_ERROR "include folders '${include_dirs}', expected '${expected_include_dir}'")
endif()
if(NOT "-std=c++17" IN_LIST cflags_list)
  message(FATAL_ERROR "no -std=c++17 among the flags '${cflags}'")
endif()

set(program "${WORK_DIR}/pkgconfig_consumer")
run(ignored "${CXX_COMPILER}" -Wall -Wextra -Wpedantic -Werror ${cflags_list} "${SOURCE}"
  -o "${program}")
run(output "${program}")
message(STATUS "${output}")
