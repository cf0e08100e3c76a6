# hozzarendeles and hozzarendeles-fa built for WebAssembly, for the page's
# Run: the same sources, compiled by em++ (Debian's emscripten package) with
# page/build/wasm_io.js as their system (standard input, output and error as the
# byte arrays of a run, see page/run.js).  The targets:
#   hozzarendeles-wasm     wasm/hozzarendeles.js and .wasm
#   hozzarendeles-fa-wasm  wasm/hozzarendeles-fa.js and .wasm
#   hozzarendeles-tour-wasm  wasm/hozzarendeles-tour.wasm, the companion's
#                          tour reader alone (fa/tour_wasm.cpp), which the
#                          page instantiates itself to read a tour's text
# and page_programs.cpp, which embeds the five files in the native
# companion's pages.  Where em++ is missing, page_programs.cpp is empty and
# the pages are made without the editor, and read no tour from their address.
option(HOZZA_PAGE_PROGRAMS "Build the programs for WebAssembly for the page, where em++ is found" ON)
if(HOZZA_PAGE_PROGRAMS)
  find_program(HOZZA_EMXX em++)
endif()
set(HOZZA_WASM_DIR ${CMAKE_CURRENT_BINARY_DIR}/wasm)
set(no_programs programHozzarendelesJs= programHozzarendelesWasm= programCompanionJs= programCompanionWasm= tourReaderWasm=)
# The WebAssembly companion runs inside a page, for --page-data: it holds
# no page of its own (a page cannot hold itself), which keeps the page that
# holds it small.
set(no_page_files)
foreach(pair IN LISTS page_files)
  string(REGEX REPLACE "=.*" "=" pair "${pair}")
  list(APPEND no_page_files "${pair}")
endforeach()
hozza_embed(page_empty.cpp "${no_programs};${no_page_files}")

if(NOT HOZZA_PAGE_PROGRAMS OR NOT HOZZA_EMXX)
  message(STATUS "em++ not found or not asked for: the page is made without its editor, and its tests are skipped")
  hozza_embed(page_programs.cpp "${no_programs}")
  return()
endif()
message(STATUS "em++ found (${HOZZA_EMXX}): the page runs problems typed in")

set(wasm_compile -std=c++17 -Oz -Wall -Wextra -Wpedantic -I${PROJECT_SOURCE_DIR}
                 "-DHOZZA_VERSION=\"${PROJECT_VERSION}\"")
if(HOZZA_WERROR)
  list(APPEND wasm_compile -Werror)
endif()
# A factory per program (MODULARIZE) that the page calls once per run; the
# run's exit ends the instance, not the page; memory grows with the trace.
# Under node (the tests) an instance leaves the process's handlers alone.
set(wasm_link -sMODULARIZE=1 -sENVIRONMENT=web,node -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sALLOW_MEMORY_GROWTH=1
              -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
              -sFILESYSTEM=0 -sEXPORTED_RUNTIME_METHODS=callMain --js-library ${PROJECT_SOURCE_DIR}/page/build/wasm_io.js)
# em++ runs its JavaScript optimizer with the node on PATH, which finds
# Debian's acorn only through NODE_PATH.
set(emxx ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${HOZZA_EMXX})

# Builds NAME.js and NAME.wasm in wasm/ from SOURCES, with the extra FLAGS
# (a list), exporting the factory EXPORT.
function(hozza_wasm name export flags)
  set(sources ${ARGN})
  add_custom_command(
    OUTPUT ${HOZZA_WASM_DIR}/${name}.js ${HOZZA_WASM_DIR}/${name}.wasm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HOZZA_WASM_DIR}
    COMMAND ${emxx} ${wasm_compile} ${flags} ${sources} ${wasm_link} -sEXPORT_NAME=${export}
            -o ${HOZZA_WASM_DIR}/${name}.js
    DEPENDS ${sources} ${program_headers} ${companion_headers}
            ${PROJECT_SOURCE_DIR}/page/build/wasm_io.js ${PROJECT_SOURCE_DIR}/page/build/wasm.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Building ${name} for WebAssembly"
    VERBATIM)
  add_custom_target(${name}-wasm ALL DEPENDS ${HOZZA_WASM_DIR}/${name}.js ${HOZZA_WASM_DIR}/${name}.wasm)
endfunction()

# Nothing in the program throws; the companion's replay refuses a trace by
# an exception, caught in main.
set(program_paths)
foreach(source ${program_sources})
  list(APPEND program_paths ${PROJECT_SOURCE_DIR}/${source})
endforeach()
hozza_wasm(hozzarendeles Hozzarendeles "-fno-exceptions" ${program_paths})
set(companion_paths)
foreach(source ${companion_sources})
  list(APPEND companion_paths ${PROJECT_SOURCE_DIR}/${source})
endforeach()
hozza_wasm(hozzarendeles-fa HozzarendelesFa "-fwasm-exceptions" ${companion_paths}
           ${CMAKE_CURRENT_BINARY_DIR}/page_empty.cpp)
add_dependencies(hozzarendeles-fa-wasm embed-page_empty.cpp)

# The tour reader: a module with no JavaScript of its own and one import
# (proc_exit), small enough for the page to compile and instantiate at
# once as it opens, so that it reads a tour as it reads the rest of its
# address.
set(tour_paths ${PROJECT_SOURCE_DIR}/fa/tour.cpp ${PROJECT_SOURCE_DIR}/fa/tour_wasm.cpp)
add_custom_command(
  OUTPUT ${HOZZA_WASM_DIR}/hozzarendeles-tour.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HOZZA_WASM_DIR}
  COMMAND ${emxx} ${wasm_compile} -fwasm-exceptions ${tour_paths} --no-entry -sSTANDALONE_WASM
          -sEXPORTED_FUNCTIONS=_tourInput,_tourRead,_tourOutputSize -o ${HOZZA_WASM_DIR}/hozzarendeles-tour.wasm
  DEPENDS ${tour_paths} ${PROJECT_SOURCE_DIR}/fa/tour.hpp ${PROJECT_SOURCE_DIR}/lib/utf8.hpp ${PROJECT_SOURCE_DIR}/lib/questions.hpp ${PROJECT_SOURCE_DIR}/page/build/wasm.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Building the tour reader for WebAssembly"
  VERBATIM)
add_custom_target(hozzarendeles-tour-wasm ALL DEPENDS ${HOZZA_WASM_DIR}/hozzarendeles-tour.wasm)

# The native companion's pages hold all three.
hozza_embed(page_programs.cpp "programHozzarendelesJs=${HOZZA_WASM_DIR}/hozzarendeles.js;programHozzarendelesWasm=${HOZZA_WASM_DIR}/hozzarendeles.wasm;programCompanionJs=${HOZZA_WASM_DIR}/hozzarendeles-fa.js;programCompanionWasm=${HOZZA_WASM_DIR}/hozzarendeles-fa.wasm;tourReaderWasm=${HOZZA_WASM_DIR}/hozzarendeles-tour.wasm")
add_dependencies(embed-page_programs.cpp hozzarendeles-wasm hozzarendeles-fa-wasm hozzarendeles-tour-wasm)
