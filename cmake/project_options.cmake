# project_set_options(target): language level, warnings and, when asked for, sanitizers.
function(project_set_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

if(DOSPROGS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: every target with libFuzzer's coverage and the sanitizers;
# the fuzz targets (fuzz/) add libFuzzer itself when they link.
if(DOSPROGS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "-DDOSPROGS_FUZZ=ON needs clang (CC=clang CXX=clang++, as tools/run-fuzzers does).")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Environment for tests that start SDL: dummy video and audio drivers.
# Pass it as gtest_discover_tests(... PROPERTIES ENVIRONMENT "${SDL_TEST_ENVIRONMENT}").
set(SDL_TEST_ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
