# The Debian package as `cpack -G DEB` makes it from BUILD_DIR: one
# architecture-independent libbinary-tree-dev holding, under /usr, the
# headers, the CMake package, the .pc file, the debugger scripts, the module
# sources and the copyright file, and nothing else; unpacked with dpkg-deb (no root needed), the consumer builds
# against it through find_package and pkg-config. .ci/gates/package.sh
# installs and removes it with dpkg. Prints "skipped: ..." and succeeds when
# dpkg-deb is missing. The .deb is left in WORK_DIR.
cmake_minimum_required(VERSION 3.25)
foreach(variable CPACK BUILD_DIR SOURCE_DIR WORK_DIR EXPECTED_VERSION GENERATOR CXX_COMPILER)
  if(NOT ${variable})
    message(FATAL_ERROR "run_deb.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message("skipped: dpkg-deb not found")
  return()
endif()

function(run output_variable)
  message(STATUS "running: ${ARGN}")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
    ERROR_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(config_args)
if(CONFIG)
  set(config_args -C "${CONFIG}")
endif()
run(ignored "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
  ${config_args})
file(GLOB debs "${WORK_DIR}/*.deb")
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
  message(FATAL_ERROR "cpack made ${deb_count} .deb files: ${debs}")
endif()
set(expected_name "libbinary-tree-dev_${EXPECTED_VERSION}_all.deb")
get_filename_component(deb_name "${debs}" NAME)
if(NOT deb_name STREQUAL expected_name)
  message(FATAL_ERROR "the package is ${deb_name}, expected ${expected_name}")
endif()

foreach(field_value "Package=libbinary-tree-dev" "Architecture=all" "Version=${EXPECTED_VERSION}")
  string(REPLACE "=" ";" field_value "${field_value}")
  list(GET field_value 0 field)
  list(GET field_value 1 expected)
  run(value "${DPKG_DEB}" --field "${debs}" ${field})
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "${field}: '${value}', expected '${expected}'")
  endif()
endforeach()

# Every file under /usr, these among them.
run(listing "${DPKG_DEB}" --contents "${debs}")
string(REGEX MATCHALL "\\./[^\n]*[^/\n]\n" files "${listing}\n")
string(REPLACE "\n" "" files "${files}")
foreach(file IN LISTS files)
  if(NOT file MATCHES "^\\./usr/")
    message(FATAL_ERROR "the package installs ${file}, outside /usr")
  endif()
endforeach()
foreach(file
    usr/include/binary_tree/binary_tree.h usr/include/binary_tree/version.h
    usr/include/binary_tree/detail/walker.h
    usr/include/binary_tree/binary_tree_printers.py usr/include/binary_tree/binary_tree_lldb.py
    usr/share/cmake/binary_tree/binary_treeConfig.cmake
    usr/share/cmake/binary_tree/binary_treeConfigVersion.cmake
    usr/share/cmake/binary_tree/binary_treeTargets.cmake
    usr/share/pkgconfig/binary_tree.pc usr/share/doc/libbinary-tree-dev/copyright
    usr/share/binary_tree/modules/binary_tree.cppm usr/share/binary_tree/modules/build.sh)
  if(NOT "./${file}" IN_LIST files)
    message(FATAL_ERROR "the package lacks /${file}; it holds:\n${listing}")
  endif()
endforeach()

# Unpacked elsewhere, the package's files find each other by relative paths.
set(root "${WORK_DIR}/root")
run(ignored "${DPKG_DEB}" -x "${debs}" "${root}")
run(ignored "${CMAKE_COMMAND}" -DMODE=prefix "-DPREFIX=${root}/usr" "-DSOURCE_DIR=${SOURCE_DIR}"
  "-DBUILD_DIR=${BUILD_DIR}" "-DWORK_DIR=${WORK_DIR}/consumer" "-DGENERATOR=${GENERATOR}"
  "-DMAKE_PROGRAM=${MAKE_PROGRAM}" "-DCXX_COMPILER=${CXX_COMPILER}" "-DCONFIG=${CONFIG}"
  -P "${SOURCE_DIR}/tests/consumer/run_consumer.cmake")
run(output "${CMAKE_COMMAND}" "-DPREFIX=${root}/usr" "-DWORK_DIR=${WORK_DIR}/pkgconfig"
  "-DCXX_COMPILER=${CXX_COMPILER}" "-DEXPECTED_VERSION=${EXPECTED_VERSION}"
  "-DSOURCE=${SOURCE_DIR}/tests/pkgconfig/main.cpp"
  -P "${SOURCE_DIR}/tests/pkgconfig/run_pkgconfig.cmake")
if(output MATCHES "skipped: ")
  message(FATAL_ERROR "the pkg-config check of the package was skipped:\n${output}")
endif()
message(STATUS "${deb_name}: ${deb_count} package, files under /usr, consumer built")
