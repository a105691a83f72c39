# calculator_program(name): a calculator's dialogue as a library (for in-process
# tests), its executable, and its tests in-process and in a pseudo-terminal.
# The folder holds name.cpp, name.h, main.cpp, name_test.cpp and name_e2e_test.cpp.
function(calculator_program name)
  add_library(${name}_lib STATIC ${name}.cpp ${name}.h)
  target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_lib PUBLIC bigcalc platform_core)
  project_set_options(${name}_lib)

  program_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib platform_start)
  project_set_options(${name})

  if(BUILD_TESTING)
    add_executable(${name}_tests ${name}_test.cpp)
    target_link_libraries(${name}_tests PRIVATE ${name}_lib calculator_support GTest::gtest_main)
    project_set_options(${name}_tests)
    gtest_discover_tests(${name}_tests PROPERTIES TIMEOUT 300)

    add_executable(${name}_e2e_tests ${name}_e2e_test.cpp)
    target_link_libraries(${name}_e2e_tests PRIVATE e2e_harness calculator_support GTest::gtest_main)
    project_set_options(${name}_e2e_tests)
    add_dependencies(${name}_e2e_tests ${name})
    gtest_discover_tests(${name}_e2e_tests PROPERTIES TIMEOUT 300)
  endif()
endfunction()
