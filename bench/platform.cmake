# Per-call cost of the console and keyboard services on a null backend.
add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_bench.cpp)
target_link_libraries(platform_bench PRIVATE platform_core benchmark::benchmark)
project_set_options(platform_bench)

# The terminal backend's keyboard poll, on a pseudo-terminal.
add_executable(tty_backend_bench ${CMAKE_CURRENT_LIST_DIR}/tty_backend_bench.cpp)
target_link_libraries(tty_backend_bench PRIVATE platform_term benchmark::benchmark util)
project_set_options(tty_backend_bench)
