# GoogleTest from Debian's sources, built with the cross toolchain, and a helper
# that adds one Windows test program run by CTest through Wine.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The BMP test images, kept in the repository with their notice.
set(GLINTWHEEL_BMPSUITE_DIR ${CMAKE_SOURCE_DIR}/testdata/bmpsuite)

# glintwheel_add_test(NAME SOURCES src... [LIBRARIES lib...] [SERIAL])
# The test compiles sources of its own folder only and links what it tests
# (LIBRARIES), and the tests' support library (testsupport/). It runs in the
# tests' copy of the dist tree, as the host runs the machine, and writes only
# there or into a temporary folder. SERIAL tests use the shared X display's
# focus and foreground window, so they run alone.
function(glintwheel_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBRARIES" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR ${path} NORMALIZE own)
    if(NOT own)
      message(FATAL_ERROR "${name}: ${source} is not a source of ${CMAKE_CURRENT_SOURCE_DIR}: "
                          "link the library that builds it instead of compiling it again")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} glintwheel_test_support GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${GLINTWHEEL_TEST_DIST_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
