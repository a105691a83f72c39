# Wake-ups of each program at rest at each kind of wait (needs the test build
# for the harness; stackdemo also Xvfb and xdotool).
if(TARGET e2e_harness)
  add_executable(idle_bench ${CMAKE_CURRENT_LIST_DIR}/idle_bench.cpp)
  target_link_libraries(idle_bench PRIVATE e2e_harness)
  project_set_options(idle_bench)
  add_dependencies(idle_bench talumo kevrid vortell stackdemo)
endif()
