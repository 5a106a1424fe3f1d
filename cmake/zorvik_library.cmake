# Precompiled headers: the standard library, fmt and nlohmann/json with core's compiled-once JSON
# templates, compiled once by zorvik_pch and reused by every library and test helper that links
# core (zorvik_use_library_pch), tests included.
# The compiler takes a precompiled header only where every macro defined when it was built is
# defined the same way, so its owner carries no definitions of its own (and our warning set:
# -Wpedantic changes the predefined macros).
set(ZORVIK_PCH_HEADERS
  <algorithm> <array> <chrono> <cstddef> <cstdint> <expected> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <span> <string> <string_view> <utility> <vector>
  <fmt/format.h> <nlohmann/json.hpp> ${PROJECT_SOURCE_DIR}/src/core/json_instances.hpp)
add_library(zorvik_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/precompiled_headers.cpp)
target_link_libraries(zorvik_pch PRIVATE
  nlohmann_json::nlohmann_json fmt::fmt Boost::headers Threads::Threads zorvik_warnings)
target_precompile_headers(zorvik_pch PRIVATE ${ZORVIK_PCH_HEADERS})

function(zorvik_use_library_pch name)
  target_precompile_headers(${name} REUSE_FROM zorvik_pch)
endfunction()

# Test code (assertions, fixtures, fakes) compiles in about half the time at -Og, and debugs
# better; a Debug build keeps -O0. At -Og GCC 12 takes values inside std::function, std::regex
# and std::expected for uninitialised, so that warning is left to the optimised code.
function(zorvik_test_code name)
  target_compile_options(${name} PRIVATE
    $<$<NOT:$<CONFIG:Debug>>:-Og> $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endfunction()

# zorvik_library(NAME SOURCES... [DEPS ...] [NO_PCH]): one static library per subsystem folder,
# with our warning set and the source root on the include path (includes read "core/jobs.hpp").
# NO_PCH for libraries that do not link core (the precompiled headers need its JSON templates).
function(zorvik_library name)
  cmake_parse_arguments(ARG "NO_PCH" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE zorvik_warnings ${ARG_PRIVATE_DEPS})
  if(NOT ARG_NO_PCH)
    zorvik_use_library_pch(${name})
  endif()
  target_compile_definitions(${name} PRIVATE
    ZORVIK_VERSION="${ZORVIK_VERSION}" ZORVIK_BUNDLE_ID="${ZORVIK_BUNDLE_ID}")
endfunction()

# zorvik_test(NAME SOURCES... DEPS ...): one GoogleTest binary, each test registered with CTest.
# Tests reuse the libraries' precompiled headers (so each links core) and compile their own code
# at -Og (zorvik_test_code): the code under test keeps the build's optimisation.
function(zorvik_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zorvik_warnings GTest::gtest GTest::gtest_main GTest::gmock
    zorvik_core)
  zorvik_use_library_pch(${name})
  zorvik_test_code(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
