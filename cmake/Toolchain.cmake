# Compiler, linker and cache settings shared by every target.

# ccache with a base dir so a clone in another folder (as CI uses) still hits.
# The variables go through env(1): starting cmake for each compile costs more
# than a cache hit does.
find_program(BRUME_CCACHE ccache)
if(BRUME_CCACHE)
  find_program(BRUME_ENV env)
  if(BRUME_ENV)
    set(_env ${BRUME_ENV})
  else()
    set(_env ${CMAKE_COMMAND} -E env)
  endif()
  # The sloppiness lets ccache cache the precompiled header and the files
  # compiled with it (it hashes the .gch itself instead).
  set(_launcher ${_env} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros ${BRUME_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  # For the precompiled headers' own compiles (see the script).
  find_program(BRUME_SH sh)
  if(BRUME_SH)
    set(BRUME_PCH_LAUNCHER ${BRUME_SH} ${CMAKE_CURRENT_LIST_DIR}/pch-launch.sh ${_launcher})
  endif()
endif()

find_program(BRUME_LLD ld.lld)
if(BRUME_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Numeric code must be bit-exact: no fused multiply-add, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
add_compile_options(-fvisibility=hidden)

if(BRUME_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # Every test executable links the engine statically: a position-dependent
  # link drops some two million dynamic relocations of the instrumented
  # globals, and compressed debug sections halve the rest, so a build folder
  # takes about 40% less disk.
  add_link_options(-no-pie -Wl,--compress-debug-sections=zlib)
endif()

if(BRUME_JUMBO)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
  # g++ takes every source of a jumbo unit for a header, so its check that
  # header types build on no file-local type fires on plain sources.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

if(BRUME_FUZZERS)
  # Every library is instrumented for coverage; the fuzz targets add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
