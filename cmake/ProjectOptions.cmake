# Warnings (errors with TARNWICK_WARNINGS_AS_ERRORS) and the optional sanitizers, applied to every
# project target. Errors stay opt-in: a packager's newer compiler may add warnings of its own.
add_library(tarnwick_options INTERFACE)
target_compile_options(tarnwick_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference)
if(TARNWICK_WARNINGS_AS_ERRORS)
  target_compile_options(tarnwick_options INTERFACE -Werror)
endif()
target_compile_definitions(tarnwick_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_FOREACH)

# LLVM's linker links the large test programs several times faster than the default one.
find_program(TARNWICK_LLD ld.lld)
if(TARNWICK_LLD)
  target_link_options(tarnwick_options INTERFACE -fuse-ld=lld)
endif()

if(TARNWICK_SANITIZE)
  set(_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # -O1 as AddressSanitizer advises: it still finds what it finds at -O0, and the tests run far faster.
  # Line tables (-g1) are all the reports' stack traces need; full debug information doubles the
  # objects and the time to build and link them.
  target_compile_options(tarnwick_options INTERFACE ${_sanitizers} -O1 -g1)
  target_link_options(tarnwick_options INTERFACE ${_sanitizers})
endif()

# Fuzzing instruments every project target for libFuzzer's coverage and checks it with the same
# sanitizers; the fuzz targets themselves link libFuzzer's main.
if(TARNWICK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARNWICK_FUZZ needs Clang and libFuzzer: configure with CXX=clang++ (scripts/fuzz does).")
  endif()
  # Clang 14 cannot emit -fsanitize=function data for coroutine frames ("Cannot represent a
  # difference across sections"): that one check stays off.
  set(_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined
                       -fno-omit-frame-pointer)
  target_compile_options(tarnwick_options INTERFACE -fsanitize=fuzzer-no-link ${_fuzz_sanitizers})
  target_link_options(tarnwick_options INTERFACE ${_fuzz_sanitizers})
endif()

# The standard headers nearly every source includes, part of each library's precompiled header.
set(TARNWICK_PRECOMPILED_STANDARD_HEADERS <algorithm> <functional> <memory> <optional> <vector>)

# tarnwick_add_library(NAME SOURCES... [PUBLIC libs...] [PRIVATE libs...] [PRECOMPILE headers...])
# PUBLIC: what the library's headers use; dependents get it too. PRIVATE: what only its .cpp files
# use, kept out of dependents' include paths. PRECOMPILE: headers most of its files include, parsed
# once for the library. GCC takes a precompiled header only with the macros it was built with, and
# each library defines its own set of Qt modules, so every library builds its own.
function(tarnwick_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE;PRECOMPILE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}
    PUBLIC tarnwick_options ${ARG_PUBLIC}
    PRIVATE ${ARG_PRIVATE})
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE} ${TARNWICK_PRECOMPILED_STANDARD_HEADERS})
  endif()
endfunction()
