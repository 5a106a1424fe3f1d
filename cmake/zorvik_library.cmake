# No precompiled headers. GCC's are memory images of the compiler (well over 100 MB with the
# standard library, fmt and nlohmann/json), and every compile that took one spent longer mapping
# and faulting it in than it saved on parsing: measured per file, a clean build took more
# processor time with them than without. Kept as a no-op so existing calls need not change.
function(zorvik_use_library_pch name)
endfunction()

# Debug information. Full -g makes each compile about a third slower, for type and variable
# records that only a debugger's `print` reads; line tables (-g1) keep what backtraces,
# profilers, sanitizers and gdb's stepping need. So the default RelWithDebInfo build (the one
# the test and run scripts build) carries line tables, and -DZORVIK_FULL_DEBUG_INFO=ON brings -g
# back for a debugging session; a Debug build always has full information.
option(ZORVIK_FULL_DEBUG_INFO "Full debug information (-g) in RelWithDebInfo builds" OFF)
if(NOT ZORVIK_FULL_DEBUG_INFO)
  # After CMake's -g on the command line, so it wins.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# Test code (assertions, fixtures, fakes) compiles in about half the time at -Og, and debugs
# better; a Debug build keeps -O0. At -Og GCC 12 takes values inside std::function, std::regex
# and std::expected for uninitialised, so that warning is left to the optimised code.
function(zorvik_test_code name)
  target_compile_options(${name} PRIVATE
    $<$<NOT:$<CONFIG:Debug>>:-Og> $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endfunction()

# Unity builds. Most of a file's compile time here is the headers every file shares (the
# standard library, nlohmann/json, GoogleTest: about 5 s before a line of our own is read), so
# each target compiles its sources a few at a time, in the order they are listed, in groups
# costing about ZORVIK_UNITY_BYTES: a file costs its size plus ZORVIK_UNITY_FILE_BYTES for the
# headers of its own it brings (measured over this tree: a file's headers cost about as much as
# 4 KB of its code). A file can be kept out of its group with the source property
# SKIP_UNITY_BUILD_INCLUSION (those that bring in the HTTP library or GTK, whose headers would
# cost every other file of the group, or whose macros would reach it); files with properties of
# their own are compiled alone anyway. Names at file scope must therefore be unique within a
# target, anonymous namespaces included. -DZORVIK_UNITY_BUILD=OFF compiles every file alone,
# which is quicker when one file is edited again and again.
option(ZORVIK_UNITY_BUILD "Compile each target's sources a few files at a time" ON)
set(ZORVIK_UNITY_BYTES 36000 CACHE STRING "About what each unity group costs, in bytes of source")
set(ZORVIK_UNITY_FILE_BYTES 4000 CACHE STRING "What each file of a unity group adds to its cost")

# zorvik_unity(TARGET [BYTES N]): groups TARGET's C++ sources once the whole tree is read, so
# sources other folders add to the target (target_sources) are grouped too. The target property
# ZORVIK_UNITY_BYTES, set any time before the end, overrides N.
function(zorvik_unity target)
  if(NOT ZORVIK_UNITY_BUILD)
    return()
  endif()
  cmake_parse_arguments(ARG "" "BYTES" "" ${ARGN})
  set(budget ${ZORVIK_UNITY_BYTES})
  if(ARG_BYTES)
    set(budget ${ARG_BYTES})
  endif()
  # Deferred arguments are read when the call runs: EVAL puts the values in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
    CALL _zorvik_unity_groups [[${target}]] [[${budget}]])")
  # GCC warns of a class holding a type from an anonymous namespace whenever the class is not in
  # the main file, and in a unity build no file is.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

function(_zorvik_unity_groups target budget)
  # A folder whose files are heavier than their size says sets a smaller budget on its target.
  get_target_property(own_budget ${target} ZORVIK_UNITY_BYTES)
  if(own_budget)
    set(budget ${own_budget})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(group 0)
  set(used 0)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
    if(NOT EXISTS "${path}")
      continue()  # generated during the build: compiled alone
    endif()
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(taken "${path}" TARGET_DIRECTORY ${target} UNITY_GROUP)
    # A file another target of the folder already grouped (source properties belong to the
    # folder) is compiled alone here.
    if(skip OR taken)
      continue()
    endif()
    file(SIZE "${path}" size)
    math(EXPR size "${size} + ${ZORVIK_UNITY_FILE_BYTES}")
    math(EXPR total "${used} + ${size}")
    if(used GREATER 0 AND total GREATER budget)
      math(EXPR group "${group} + 1")
      set(used ${size})
    else()
      set(used ${total})
    endif()
    set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP "${target}_${group}")
  endforeach()
endfunction()

# zorvik_library(NAME SOURCES... [DEPS ...]): one static library per subsystem folder, with our
# warning set and the source root on the include path (includes read "core/jobs.hpp"). NO_PCH is
# accepted and ignored (there are no precompiled headers any more).
function(zorvik_library name)
  cmake_parse_arguments(ARG "NO_PCH" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE zorvik_warnings ${ARG_PRIVATE_DEPS})
  target_compile_definitions(${name} PRIVATE
    ZORVIK_VERSION="${ZORVIK_VERSION}" ZORVIK_BUNDLE_ID="${ZORVIK_BUNDLE_ID}")
  zorvik_unity(${name})
endfunction()

# zorvik_test(NAME SOURCES... DEPS ...): one GoogleTest binary, each test registered with CTest.
# Tests compile their own code at -Og (zorvik_test_code): the code under test keeps the build's
# optimisation. Each links the shared fakes (tests/fakes), which hold the only compiled copy of
# the HTTP library that tests talk through. TEST_PROPERTIES are added to each registered test.
function(zorvik_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;TEST_PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zorvik_warnings GTest::gtest GTest::gtest_main GTest::gmock
    zorvik_core)
  if(TARGET zorvik_test_fakes)
    target_link_libraries(${name} PRIVATE zorvik_test_fakes)
  endif()
  zorvik_test_code(${name})
  zorvik_unity(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_TEST_PROPERTIES})
endfunction()
