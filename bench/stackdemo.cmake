# stackdemo: the hover pass over a full scene and a full-scene present.
add_executable(stackdemo_bench ${CMAKE_CURRENT_SOURCE_DIR}/stackdemo_bench.cpp)
target_link_libraries(stackdemo_bench PRIVATE stackdemo_lib scripted_support benchmark::benchmark)
target_compile_definitions(stackdemo_bench PRIVATE DOSPROGS_BIN_DIR="${DOSPROGS_BIN_DIR}")
project_set_options(stackdemo_bench)

# stackdemo's CPU share in a real window under Xvfb, the pointer at rest and moving.
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(TARGET e2e_harness AND X11_FOUND)
  add_executable(stackdemo_cpu_bench ${CMAKE_CURRENT_LIST_DIR}/stackdemo_cpu_bench.cpp)
  target_link_libraries(stackdemo_cpu_bench PRIVATE e2e_harness PkgConfig::X11 benchmark::benchmark)
  project_set_options(stackdemo_cpu_bench)
  add_dependencies(stackdemo_cpu_bench stackdemo)
endif()

# stackdemo's graphics in a terminal: bytes sent and CPU, the pointer at rest and moving.
if(TARGET e2e_harness)
  add_executable(stackdemo_sixel_bench ${CMAKE_CURRENT_LIST_DIR}/stackdemo_sixel_bench.cpp)
  target_link_libraries(stackdemo_sixel_bench PRIVATE e2e_harness benchmark::benchmark)
  project_set_options(stackdemo_sixel_bench)
  add_dependencies(stackdemo_sixel_bench stackdemo)
endif()
