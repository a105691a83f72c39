# program_executable(name source...): a program's executable.
#
# Built for the page (Emscripten), the program is two executables linked from
# the same objects, and `name` is those objects' library, so that whatever the
# program's folder sets on `name` (sources, definitions, libraries) reaches both:
#   - NAME.js and NAME.wasm, for any page: its blocking calls (the imports that
#     wait, platform/web/page.h) are turns of its worker (Asyncify), in which the
#     page's messages arrive;
#   - NAME-isolated.js and NAME-isolated.wasm, for a cross-origin isolated page:
#     without Asyncify, the program blocks its worker in them, its input coming in
#     shared memory, so that its loops run at WebAssembly's own speed.
# The page's worker (web/program_worker.mjs) chooses between them. Their files
# and targets are listed in the global properties PAGE_PROGRAM_FILES and
# PAGE_PROGRAM_TARGETS, for the site (web/CMakeLists.txt).
function(program_executable name)
  if(NOT EMSCRIPTEN)
    add_executable(${name} ${ARGN})
    return()
  endif()
  add_library(${name} OBJECT ${ARGN})
  add_executable(${name}_turns)
  target_link_libraries(${name}_turns PRIVATE ${name})
  target_link_options(${name}_turns PRIVATE
    -sASYNCIFY=1
    "-sASYNCIFY_IMPORTS=['web_yield','web_wait','web_sleep']")
  set_target_properties(${name}_turns PROPERTIES OUTPUT_NAME ${name})
  add_executable(${name}_isolated)
  target_link_libraries(${name}_isolated PRIVATE ${name})
  set_target_properties(${name}_isolated PROPERTIES OUTPUT_NAME ${name}-isolated)
  set_property(GLOBAL APPEND PROPERTY PAGE_PROGRAM_FILES
    ${name}.js ${name}.wasm ${name}-isolated.js ${name}-isolated.wasm)
  set_property(GLOBAL APPEND PROPERTY PAGE_PROGRAM_TARGETS ${name}_turns ${name}_isolated)
endfunction()
