# Helpers every module's CMakeLists.txt uses. Includes are relative to the
# repository root: #include "Runtime/Allocator/MemoryManager.h".
set(BRUME_ROOT ${CMAKE_SOURCE_DIR})
# The sample bundle the target sample_bundle (tools/SampleData) assembles:
# SampleData/ plus the generated data files. Players and tests that start on
# it point BRUME_BUNDLE_PATH here and depend on that target.
set(BRUME_SAMPLE_BUNDLE ${CMAKE_BINARY_DIR}/SampleBundle)

# brume_module(<target> SOURCES <files...> [DEPS <public libs...>] [PRIVATE_DEPS <libs...>])
function(brume_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${BRUME_ROOT})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# Every executable of the project (player, tests, benchmarks, tools) is made
# here so that process-wide pieces (the global new/delete) are linked once.
# brume_new_delete (Runtime/Allocator) routes every new and delete through
# memory label 9; the name resolves when the build is generated.
set(BRUME_PROCESS_LIBS brume_new_delete)
# brume_executable(<target> SOURCES <files...> [DEPS <libs...>])
function(brume_executable name)
  cmake_parse_arguments(E "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${E_SOURCES})
  target_include_directories(${name} PRIVATE ${BRUME_ROOT})
  target_link_libraries(${name} PRIVATE ${E_DEPS} ${BRUME_PROCESS_LIBS})
endfunction()

# Precompiled headers of the test and benchmark executables. GoogleTest's and
# Google Benchmark's headers cost more to parse than most test files do, so
# one header set per kind is compiled once (in brume_<kind>_pch) and every
# executable of that kind reuses it. All targets share the compile options,
# which is what lets g++ accept the one precompiled header everywhere.
# Engine headers are named as the sources include them (found through the
# root include path), so the generated header is the same in every clone and
# ccache still hits across clones.
set(BRUME_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <string> <thread> <vector>
  [["Runtime/Containers/dynamic_array.h"]]
  [["Runtime/Containers/basic_string.h"]]
  [["Runtime/Logging/LogCapture.h"]])
set(BRUME_BENCH_PCH_HEADERS
  <benchmark/benchmark.h>
  <algorithm> <atomic> <cstdint> <cstring> <memory> <random> <string> <thread> <vector>
  [["Runtime/Containers/dynamic_array.h"]])

function(brume_use_pch target kind)
  if(NOT BRUME_PCH)
    return()
  endif()
  set(pch brume_${kind}_pch)
  if(NOT TARGET ${pch})
    set(stub ${CMAKE_BINARY_DIR}/${pch}.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// Compiles the shared precompiled header.\n")
    endif()
    add_library(${pch} OBJECT ${stub})
    if(BRUME_PCH_LAUNCHER)
      set_target_properties(${pch} PROPERTIES CXX_COMPILER_LAUNCHER "${BRUME_PCH_LAUNCHER}")
    endif()
    target_include_directories(${pch} PRIVATE ${BRUME_ROOT})
    if(kind STREQUAL "test")
      target_link_libraries(${pch} PRIVATE GTest::gtest GTest::gmock)
      target_precompile_headers(${pch} PRIVATE ${BRUME_TEST_PCH_HEADERS})
    else()
      target_link_libraries(${pch} PRIVATE benchmark::benchmark)
      target_precompile_headers(${pch} PRIVATE ${BRUME_BENCH_PCH_HEADERS})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# brume_tests(<module> SOURCES <files...> [DEPS <libs...>])
# One test executable per module: <module>_tests, registered with CTest. Its
# main() (brume_test_main) sets the memory manager up first.
function(brume_tests module)
  if(NOT BRUME_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  brume_executable(${module}_tests SOURCES ${T_SOURCES} DEPS ${module} ${T_DEPS} GTest::gtest GTest::gmock brume_test_main)
  brume_use_pch(${module}_tests test)
  gtest_discover_tests(${module}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${module})
endfunction()

# brume_benchmark(<module> SOURCES <files...> [DEPS <libs...>])
# Built, never run by CI. Its main() (brume_bench_main) sets the memory
# manager up first; a benchmark source may bring its own main() instead.
function(brume_benchmark module)
  if(NOT BRUME_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  brume_executable(${module}_bench SOURCES ${B_SOURCES} DEPS ${module} ${B_DEPS} benchmark::benchmark brume_bench_main)
  brume_use_pch(${module}_bench bench)
endfunction()

# brume_fuzzer(<name> SOURCES <files...> [DEPS <libs...>])
# libFuzzer targets, built only in the clang fuzz configuration.
function(brume_fuzzer name)
  if(NOT BRUME_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;DEPS" ${ARGN})
  brume_executable(${name} SOURCES ${F_SOURCES} DEPS ${F_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# brume_scripting_tests(<module> SOURCES <files...> [DEPS <libs...>] [WHOLE_DEPS <libs...>])
# The test executable of a module that runs scripting-side code over a
# started engine (the object-model test environment and the scripting API's
# fixture). Script classes register from static initialisers, so the
# scripting API and the libraries in WHOLE_DEPS are linked whole; they are
# forced in by file, as the module's own dependencies name them plainly.
function(brume_scripting_tests module)
  if(NOT BRUME_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;WHOLE_DEPS" ${ARGN})
  brume_executable(${module}_tests
    SOURCES
      ${BRUME_ROOT}/Runtime/BaseClasses/tests/ObjectModelTestEnvironment.cpp
      ${BRUME_ROOT}/scripting-api/Core/tests/ScriptingApiTestFixture.cpp
      ${T_SOURCES}
    DEPS ${module} ${T_WHOLE_DEPS} ScriptingAPICore ${T_DEPS} Export Transform GameCode Misc
         GTest::gtest GTest::gmock brume_test_main)
  foreach(lib IN LISTS T_WHOLE_DEPS ITEMS ScriptingAPICore)
    # One option per library: repeated options would be merged.
    target_link_options(${module}_tests PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
  endforeach()
  brume_use_pch(${module}_tests test)
  gtest_discover_tests(${module}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${module})
endfunction()
