# Shared build settings: one place for warnings and for adding a test binary.

function(kavro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Test code is built at -O1 with no more debug information than a stack trace's file and line:
# -O2 and full information made up more than half of its compile time, and the code it tests is
# built as the program is.
set(KAVRO_TEST_CODE_OPTIONS -O1 -g1)

# kavro_precompile(<target> <headers...>)
# Headers most of a target's files include (the toolkit's, GoogleTest), parsed once per target
# rather than once per file; a target of a few files is quicker without, as building the
# precompiled header costs about as much as a few files.
function(kavro_precompile target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources source_count)
  if(source_count GREATER_EQUAL 8)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# What nearly every test file includes.
set(KAVRO_TEST_PRECOMPILED
  <gtest/gtest.h> <algorithm> <filesystem> <functional> <map> <memory> <optional> <stdexcept>
  <string> <vector>)

# kavro_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>]
#                [PRECOMPILE <headers...>])
# One GoogleTest binary; every test case becomes its own CTest test. PRECOMPILE adds headers its
# files share (the toolkit's) to the precompiled ones.
function(kavro_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;PRECOMPILE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kavro_warnings(${name})
  target_compile_options(${name} PRIVATE ${KAVRO_TEST_CODE_OPTIONS})
  kavro_precompile(${name} ${KAVRO_TEST_PRECOMPILED} ${ARG_PRECOMPILE})
  # Through a precompiled header GCC 12 no longer takes the standard headers for system ones, and
  # reports its known false bounds and overflow warnings on std::string concatenation in tests.
  target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()
