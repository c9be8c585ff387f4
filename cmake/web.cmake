# The browser build (emscripten): both programs as WebAssembly for the page in
# web/, shown by the web presentation (pc/web/). There is no libpng, SDL2 or
# terminal here: the page writes the PNG of a screen print (fast-png) from the
# indexed frame and palette the PC hands it; the text font is compiled in from
# a source file the native font tool made (CPLANE_WEB_FONT_SOURCE).
#
# The program blocks in read_key, key_waiting and the dialogue's line reads;
# Asyncify lets it give the page its turn there. The rows are computed ahead by
# Web Workers, each with its own instance of the row engines alone
# (fractal/web/); the program's own engine row source runs on one thread. C++
# exceptions (the program's endings) unwind through the sleeping frames, so
# they are enabled everywhere.
if(NOT CPLANE_WEB_FONT_SOURCE)
  message(FATAL_ERROR "CPLANE_WEB_FONT_SOURCE: the font source the native cplane-font-source tool writes")
endif()

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

cplane_sources(WEB_PC_SOURCES pc)
list(FILTER WEB_PC_SOURCES EXCLUDE REGEX "/pc/png_writer\\.cpp$")
cplane_sources(WEB_PRESENTATION_SOURCES pc/web)
list(FILTER WEB_PRESENTATION_SOURCES EXCLUDE REGEX "/pc/web/font_source(_main)?\\.cpp$")  # the native font tool
# The screen's painting without font files (and so without zlib).
cplane_sources(WEB_SCREEN_PAINT_SOURCES pc/screen_paint)
list(FILTER WEB_SCREEN_PAINT_SOURCES EXCLUDE REGEX "/pc/screen_paint/bitmap_font_file\\.cpp$")

# The program's side of the page's row workers; the workers' own entry is built alone below.
cplane_sources(PROGRAM_SOURCES common control fractal fractal/engines fractal/engines/checked fractal/engines/windows
               fractal/engines/fixed fractal/engines/scalar fractal/web display select)
list(FILTER PROGRAM_SOURCES EXCLUDE REGEX "_avx2\\.cpp$")
list(FILTER PROGRAM_SOURCES EXCLUDE REGEX "/fractal/web/row_worker_entry\\.cpp$")
list(FILTER START_SOURCES EXCLUDE REGEX "/start/window_module\\.cpp$")  # no module to load
cplane_sources(WEB_START_SOURCES start/web)  # what the page asks of the program
list(APPEND START_SOURCES ${WEB_START_SOURCES})

# The program's module is optimised for size when linked (its code is compiled
# as fast as the rest; the row engines run in the workers' modules).
set(web_link_options
  -Os
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_cplane_key,_cplane_pointer,_cplane_view_link)
# A row worker's engine instance: the row engines and the pixel mapping, no PC,
# no Asyncify, a small memory (a page may start dozens of them).
set(row_worker_link_options
  -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=worker -sFILESYSTEM=0
  -sTOTAL_STACK=262144 -sINITIAL_MEMORY=2097152 -sALLOW_MEMORY_GROWTH
  -sEXPORTED_FUNCTIONS=_cplane_rows_view,_cplane_rows_compute,_cplane_rows_bands)

# LLVM 14 emits relaxed SIMD's f64x2 fused multiply-add with the prototype's
# opcode; after the link the module gets the one browsers run
# (scripts/patch-relaxed-madd, which checks that it rewrites only that
# instruction and needs binaryen's wasm-dis).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(WASM_DIS wasm-dis REQUIRED)
function(cplane_patch_relaxed_madd target)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/patch-relaxed-madd
                             $<TARGET_FILE_DIR:${target}>/${target}.wasm
                     VERBATIM)
endfunction()

# Each program twice: compiled for WebAssembly SIMD, which the real-path engines
# on pairs of doubles use, and without it ("-nosimd") for a browser that lacks
# it; cplane a third time with relaxed SIMD ("-relaxed"), whose fused
# multiply-add its checked engine uses where the machine fuses it. The page
# chooses by feature detection. With each, its row workers' engine module
# ("rows-" before the program's name).
foreach(variant simd nosimd relaxed)
  set(programs cplane cplane-sw)
  if(variant STREQUAL simd)
    set(simd_options -msimd128)
    set(suffix "")
  elseif(variant STREQUAL nosimd)
    set(simd_options)
    set(suffix "-nosimd")
  else()
    set(simd_options -msimd128 -mrelaxed-simd)
    set(suffix "-relaxed")
    set(programs cplane)
  endif()
  # The emulated PC without its PNG writer, which the page replaces.
  add_library(cplane_pc${suffix} STATIC ${WEB_PC_SOURCES} ${WEB_PRESENTATION_SOURCES} ${WEB_SCREEN_PAINT_SOURCES}
              ${CPLANE_WEB_FONT_SOURCE})
  target_include_directories(cplane_pc${suffix} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(cplane_pc${suffix} PUBLIC ${simd_options})

  foreach(program ${programs})
    if(program STREQUAL cplane)
      set(rule x87)
      set(rule_definitions CPLANE_ARITH_EXTENDED=1 CPLANE_SOFT_EXTENDED=1)
    else()
      set(rule sw)
      set(rule_definitions CPLANE_ARITH_SOFTWARE=1 CPLANE_SOFT_EXTENDED=1)
    endif()
    set(lib cplane_${rule}${suffix})
    add_library(${lib} STATIC ${PROGRAM_SOURCES} ${START_SOURCES})
    target_link_libraries(${lib} PUBLIC cplane_pc${suffix})
    target_compile_definitions(${lib} PUBLIC ${rule_definitions} PRIVATE CPLANE_HAVE_WEB=1)
    add_executable(${program}${suffix} ${START_MAIN})
    target_compile_definitions(${program}${suffix} PRIVATE CPLANE_PROGRAM_NAME="${program}")
    target_link_libraries(${program}${suffix} PRIVATE ${lib})
    target_link_options(${program}${suffix} PRIVATE ${web_link_options})
    set_target_properties(${program}${suffix} PROPERTIES SUFFIX ".js")

    add_executable(rows-${program}${suffix} ${CMAKE_SOURCE_DIR}/fractal/web/row_worker_entry.cpp)
    target_link_libraries(rows-${program}${suffix} PRIVATE ${lib})
    target_link_options(rows-${program}${suffix} PRIVATE ${row_worker_link_options})
    set_target_properties(rows-${program}${suffix} PROPERTIES SUFFIX ".js")
    if(variant STREQUAL relaxed)
      foreach(module ${program}${suffix} rows-${program}${suffix})
        cplane_patch_relaxed_madd(${module})
      endforeach()
    endif()
  endforeach()
endforeach()

# The row engines alone under Node, for timing them (bench/wasm_engine_run.cpp);
# the relaxed build's needs node --experimental-wasm-relaxed-simd.
foreach(rule x87 sw x87-relaxed)
  add_executable(cplane-engines-${rule} ${CMAKE_SOURCE_DIR}/bench/wasm_engine_run.cpp)
  target_link_libraries(cplane-engines-${rule} PRIVATE cplane_${rule})
  target_link_options(cplane-engines-${rule} PRIVATE -sALLOW_MEMORY_GROWTH -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0)
  set_target_properties(cplane-engines-${rule} PROPERTIES SUFFIX ".js")
endforeach()
cplane_patch_relaxed_madd(cplane-engines-x87-relaxed)
