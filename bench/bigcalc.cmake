# The calculators: the step arithmetic against the plain two-pass loop, and
# whole runs of the programs in a pseudo-terminal.
add_executable(bigcalc_bench bigcalc_step_bench.cpp)
target_link_libraries(bigcalc_bench PRIVATE bigcalc benchmark::benchmark)
project_set_options(bigcalc_bench)

if(TARGET e2e_harness)
  add_executable(bigcalc_run_bench bigcalc_run_bench.cpp)
  target_link_libraries(bigcalc_run_bench PRIVATE bigcalc e2e_harness scratch_support
                                                benchmark::benchmark)
  project_set_options(bigcalc_run_bench)
  add_dependencies(bigcalc_run_bench talumo kevrid)
endif()

# The arithmetic alone, also built for the page (web/CMakeLists.txt).
add_executable(product_arith_bench product_arith_bench.cpp)
target_link_libraries(product_arith_bench PRIVATE bigcalc)
project_set_options(product_arith_bench)
