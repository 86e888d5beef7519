# Fuzzing (ZK46_BUILD_FUZZ, clang only; scripts/fuzz sets it up): every library
# is instrumented for libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, and tests/fuzz links each target with libFuzzer
# in place of the replay main that the other builds use.
if(NOT ZK46_BUILD_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZK46_BUILD_FUZZ needs clang 16 or newer (scripts/fuzz installs and uses clang++-16)")
endif()
if(ZK46_SANITIZE)
  message(FATAL_ERROR "ZK46_BUILD_FUZZ already builds with the sanitizers: leave ZK46_SANITIZE off")
endif()
# The ignore list is named by its content: ccache does not look into it, so
# a changed list must change the command line.
file(MD5 "${CMAKE_CURRENT_LIST_DIR}/fuzz_ignorelist.txt" ignorelist_hash)
set(ignorelist "${CMAKE_BINARY_DIR}/fuzz_ignorelist_${ignorelist_hash}.txt")
configure_file("${CMAKE_CURRENT_LIST_DIR}/fuzz_ignorelist.txt" "${ignorelist}" COPYONLY)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer "-fsanitize-ignorelist=${ignorelist}")
add_link_options(-fsanitize=address,undefined)
