# Builds and tests the consumer project in WORK_DIR, from scratch each time.
#   MODE=installed:        installs BUILD_DIR's project to WORK_DIR/prefix with
#                          `cmake --install` and uses it through find_package,
#                          asking for REQUESTED_VERSION (default 0.1). With
#                          EXPECT=accepted or EXPECT=rejected the consumer is
#                          only configured, and find_package must take the
#                          installed version or refuse it as incompatible.
#   MODE=prefix:           uses the package already installed in PREFIX (an
#                          unpacked or installed .deb) through find_package;
#                          a prefix of /usr is searched by default.
#   MODE=add_subdirectory: adds SOURCE_DIR to the consumer's own build.
#   MODE=fetchcontent:     copies SOURCE_DIR (less its build folders) to
#                          WORK_DIR/source and adds that through FetchContent.
# GENERATOR, MAKE_PROGRAM, CXX_COMPILER, TOOLCHAIN_FILE and CONFIG repeat the
# calling build's settings, so both builds use the same tools.
foreach(variable MODE SOURCE_DIR BUILD_DIR WORK_DIR GENERATOR CXX_COMPILER)
  if(NOT ${variable})
    message(FATAL_ERROR "run_consumer.cmake needs -D${variable}=...")
  endif()
endforeach()

function(run)
  message(STATUS "running: ${ARGV}")
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGV}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()

set(configure_args -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
if(MAKE_PROGRAM)
  list(APPEND configure_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(TOOLCHAIN_FILE)
  list(APPEND configure_args "--toolchain" "${TOOLCHAIN_FILE}")
endif()
if(CONFIG)
  list(APPEND configure_args "-DCMAKE_BUILD_TYPE=${CONFIG}")
endif()

if(MODE STREQUAL "installed")
  set(prefix "${WORK_DIR}/prefix")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args})
  list(APPEND configure_args "-DCMAKE_PREFIX_PATH=${prefix}" "-DEXPECTED_PREFIX=${prefix}")
  if(REQUESTED_VERSION)
    list(APPEND configure_args "-DBINARY_TREE_REQUESTED_VERSION=${REQUESTED_VERSION}")
  endif()
elseif(MODE STREQUAL "prefix")
  list(APPEND configure_args "-DEXPECTED_PREFIX=${PREFIX}")
  if(NOT PREFIX STREQUAL "/usr")
    list(APPEND configure_args "-DCMAKE_PREFIX_PATH=${PREFIX}")
  endif()
elseif(MODE STREQUAL "add_subdirectory")
  list(APPEND configure_args "-DBINARY_TREE_SOURCE_DIR=${SOURCE_DIR}")
elseif(MODE STREQUAL "fetchcontent")
  # The copy a user would have unpacked: every top-level entry but the
  # version control folder and any folder that holds a build.
  set(copy "${WORK_DIR}/source")
  file(MAKE_DIRECTORY "${copy}")
  file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  foreach(entry IN LISTS entries)
    set(entry_path "${SOURCE_DIR}/${entry}")
    cmake_path(IS_PREFIX entry_path "${BUILD_DIR}" NORMALIZE holds_build)
    if(entry STREQUAL ".git" OR holds_build OR EXISTS "${entry_path}/CMakeCache.txt")
      continue()
    endif()
    file(COPY "${entry_path}" DESTINATION "${copy}")
  endforeach()
  list(APPEND configure_args "-DBINARY_TREE_FETCH_SOURCE_DIR=${copy}")
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()

if(EXPECT)
  # The package's version file decides: configure alone.
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK_DIR}/build"
      ${configure_args}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(EXPECT STREQUAL "accepted" AND NOT status EQUAL 0)
    message(FATAL_ERROR "find_package refused binary_tree for version ${REQUESTED_VERSION}:\n${output}")
  elseif(EXPECT STREQUAL "rejected")
    if(status EQUAL 0)
      message(FATAL_ERROR "find_package took binary_tree for version ${REQUESTED_VERSION}:\n${output}")
    endif()
    if(NOT output MATCHES "compatible with requested version \"${REQUESTED_VERSION}\"")
      message(FATAL_ERROR "configure failed, but not on the version:\n${output}")
    endif()
  endif()
  message(STATUS "binary_tree for version ${REQUESTED_VERSION}: ${EXPECT}")
  return()
endif()

run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK_DIR}/build" ${configure_args})
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build" ${config_args})
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/build" --output-on-failure
  --no-tests=error ${config_args})

# The consumer installs nothing of its own, so its install step must leave
# the prefix empty: through add_subdirectory binary_tree adds no install
# rules unless asked, nor through FetchContent.
if(MODE STREQUAL "add_subdirectory" OR MODE STREQUAL "fetchcontent")
  set(consumer_prefix "${WORK_DIR}/consumer-prefix")
  run("${CMAKE_COMMAND}" --install "${WORK_DIR}/build" --prefix "${consumer_prefix}" ${config_args})
  file(GLOB_RECURSE installed "${consumer_prefix}/*")
  if(installed)
    message(FATAL_ERROR "the consumer's install step installed binary_tree files: ${installed}")
  endif()
endif()
