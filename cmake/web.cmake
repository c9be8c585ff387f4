# The browser build (emscripten): both programs as WebAssembly for the page in
# web/, shown by the web presentation (pc/web/). There is no libpng, SDL2 or
# terminal here: the page writes the PNG of a screen print (fast-png) from the
# indexed frame and palette the PC hands it; the text font is compiled in from
# a source file the native font tool made (CPLANE_WEB_FONT_SOURCE).
#
# The program blocks in read_key, key_waiting and the dialogue's line reads;
# Asyncify lets it give the page its turn there. One thread: the page sets
# CPLANE_THREADS to 1 in the program's environment (web/page.js). Compiled for
# WebAssembly SIMD, which the real-path engines on pairs of doubles use (every
# current browser has it). C++ exceptions (the program's endings) unwind through
# the sleeping frames, so they are enabled everywhere.
if(NOT CPLANE_WEB_FONT_SOURCE)
  message(FATAL_ERROR "CPLANE_WEB_FONT_SOURCE: the font source the native cplane-font-source tool writes")
endif()

add_compile_options(-fexceptions -msimd128)
add_link_options(-fexceptions)

# The emulated PC without its PNG writer, which the page replaces.
cplane_sources(WEB_PC_SOURCES pc)
list(FILTER WEB_PC_SOURCES EXCLUDE REGEX "/pc/png_writer\\.cpp$")
cplane_sources(WEB_PRESENTATION_SOURCES pc/web)
list(FILTER WEB_PRESENTATION_SOURCES EXCLUDE REGEX "/pc/web/font_source(_main)?\\.cpp$")  # the native font tool
# The screen's painting without font files (and so without zlib).
cplane_sources(WEB_SCREEN_PAINT_SOURCES pc/screen_paint)
list(FILTER WEB_SCREEN_PAINT_SOURCES EXCLUDE REGEX "/pc/screen_paint/bitmap_font_file\\.cpp$")
add_library(cplane_pc STATIC ${WEB_PC_SOURCES} ${WEB_PRESENTATION_SOURCES} ${WEB_SCREEN_PAINT_SOURCES}
            ${CPLANE_WEB_FONT_SOURCE})
target_include_directories(cplane_pc PUBLIC ${CMAKE_SOURCE_DIR})

cplane_sources(PROGRAM_SOURCES common control fractal fractal/engines fractal/engines/checked fractal/engines/windows
               fractal/engines/fixed fractal/engines/scalar display select)
list(FILTER PROGRAM_SOURCES EXCLUDE REGEX "_avx2\\.cpp$")
list(FILTER START_SOURCES EXCLUDE REGEX "/start/window_module\\.cpp$")  # no module to load

set(web_link_options
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_cplane_key,_cplane_pointer)

foreach(program cplane cplane-sw)
  if(program STREQUAL cplane)
    set(rule x87)
    set(rule_definitions CPLANE_ARITH_EXTENDED=1 CPLANE_SOFT_EXTENDED=1)
  else()
    set(rule sw)
    set(rule_definitions CPLANE_ARITH_SOFTWARE=1 CPLANE_SOFT_EXTENDED=1)
  endif()
  add_library(cplane_${rule} STATIC ${PROGRAM_SOURCES} ${START_SOURCES})
  target_link_libraries(cplane_${rule} PUBLIC cplane_pc)
  target_compile_definitions(cplane_${rule} PUBLIC ${rule_definitions} PRIVATE CPLANE_HAVE_WEB=1)
  add_executable(${program} ${START_MAIN})
  target_compile_definitions(${program} PRIVATE CPLANE_PROGRAM_NAME="${program}")
  target_link_libraries(${program} PRIVATE cplane_${rule})
  target_link_options(${program} PRIVATE ${web_link_options} -sEXPORT_NAME=start_${rule})
  set_target_properties(${program} PROPERTIES SUFFIX ".js")
endforeach()

# The row engines alone under Node, for timing them (bench/wasm_engine_run.cpp).
foreach(rule x87 sw)
  add_executable(cplane-engines-${rule} ${CMAKE_SOURCE_DIR}/bench/wasm_engine_run.cpp)
  target_link_libraries(cplane-engines-${rule} PRIVATE cplane_${rule})
  target_link_options(cplane-engines-${rule} PRIVATE -sALLOW_MEMORY_GROWTH -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0)
  set_target_properties(cplane-engines-${rule} PROPERTIES SUFFIX ".js")
endforeach()
