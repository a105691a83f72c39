# The calculators: the step arithmetic against the plain two-pass loop, and
# whole runs of the programs in a pseudo-terminal.
add_executable(bigcalc_bench bigcalc_step_bench.cpp)
target_link_libraries(bigcalc_bench PRIVATE bigcalc benchmark::benchmark)
project_set_options(bigcalc_bench)
