# stackdemo: the hover pass over a full scene and a full-scene present.
add_executable(stackdemo_bench ${CMAKE_CURRENT_SOURCE_DIR}/stackdemo_bench.cpp)
target_link_libraries(stackdemo_bench PRIVATE stackdemo_lib platform_scripted benchmark::benchmark)
target_compile_definitions(stackdemo_bench PRIVATE DOSPROGS_BIN_DIR="${DOSPROGS_BIN_DIR}")
project_set_options(stackdemo_bench)
