# zorvik_library(NAME SOURCES... [DEPS ...]): one static library per subsystem folder, with our
# warning set and the source root on the include path (includes read "core/jobs.hpp").
function(zorvik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE zorvik_warnings ${ARG_PRIVATE_DEPS})
  target_compile_definitions(${name} PRIVATE
    ZORVIK_VERSION="${ZORVIK_VERSION}" ZORVIK_BUNDLE_ID="${ZORVIK_BUNDLE_ID}")
endfunction()

# zorvik_test(NAME SOURCES... DEPS ...): one GoogleTest binary, each test registered with CTest.
function(zorvik_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zorvik_warnings GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
