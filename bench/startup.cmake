# Start-up of the console programs against one-line C and C++ programs,
# vortell's first beep, the C loop that whole calculator runs are held against,
# and a flood of keys at vortell's password.
add_executable(first_line first_line.c)
add_executable(first_line_cxx first_line_cxx.cpp)
add_executable(gmp_product_loop gmp_product_loop.c)
target_link_libraries(gmp_product_loop PRIVATE PkgConfig::GMP m)

if(TARGET e2e_harness)
  add_executable(startup_bench startup_bench.cpp whole_run.h)
  target_link_libraries(startup_bench PRIVATE e2e_harness scratch_support benchmark::benchmark)
  project_set_options(startup_bench)
  add_dependencies(startup_bench talumo kevrid vortell first_line first_line_cxx)
endif()

# A flood of keys at vortell's password, until its end.
if(TARGET e2e_harness)
  add_executable(keys_bench keys_bench.cpp whole_run.h)
  target_link_libraries(keys_bench PRIVATE e2e_harness benchmark::benchmark)
  project_set_options(keys_bench)
  add_dependencies(keys_bench vortell)
endif()
