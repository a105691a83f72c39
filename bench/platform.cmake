# Per-call cost of the console and keyboard services on a null backend.
add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_bench.cpp)
target_link_libraries(platform_bench PRIVATE platform_core benchmark::benchmark)
project_set_options(platform_bench)
