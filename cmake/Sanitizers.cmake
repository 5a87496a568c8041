# A second build of everything under AddressSanitizer and UndefinedBehaviorSanitizer; any
# report ends the process with an error, so a test that provokes one fails.
option(ZANTO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Coverage-guided fuzzing needs clang; the fuzz targets then come with the sanitized build.
option(ZANTO_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ZANTO_SANITIZE)
  set(zanto_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${zanto_sanitizers})
  add_link_options(${zanto_sanitizers})
endif()

if(ZANTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZANTO_FUZZ needs clang")
  endif()
  # Our libraries carry the coverage the fuzzer steers by; only the fuzz target links its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
