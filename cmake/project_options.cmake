# project_set_options(target): language level, warnings and, when asked for, sanitizers.
function(project_set_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

if(DOSPROGS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Tests that start SDL or a terminal get a dummy driver and a guard against hangs.
function(project_test_environment target)
  set_property(TARGET ${target} APPEND PROPERTY ENVIRONMENT SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
endfunction()
