# The graphics platform: a status-bar repaint in each font.
add_executable(graphics_bench ${CMAKE_CURRENT_LIST_DIR}/graphics_bench.cpp)
target_link_libraries(graphics_bench PRIVATE scripted_support benchmark::benchmark)
target_compile_definitions(graphics_bench PRIVATE DOSPROGS_BIN_DIR="${DOSPROGS_BIN_DIR}")
project_set_options(graphics_bench)

# By hand: the pointer loop at rest in the real window (passes, CPU, frames
# handed), the scripted backend a silent console beside it.
add_executable(graphics_idle_probe ${CMAKE_CURRENT_LIST_DIR}/graphics_idle_probe.cpp)
target_link_libraries(graphics_idle_probe PRIVATE platform_sdl platform_scripted)
target_compile_definitions(graphics_idle_probe PRIVATE DOSPROGS_BIN_DIR="${DOSPROGS_BIN_DIR}")
project_set_options(graphics_idle_probe)
