# The web page's build (AFTERGLOW_WEB, configured with emcmake): the
# compiler settings of the page and the system ROM's generated source, which
# a host build makes, since this build cannot run its own assembler and
# embedder. scripts/build-web.sh makes the host build first and passes it.
set(AFTERGLOW_WEB_ROM_SOURCE "" CACHE FILEPATH
  "The system ROM's generated source from a host build (HOST/generated/system_rom_data.cpp)")
if(NOT AFTERGLOW_WEB_ROM_SOURCE)
  message(FATAL_ERROR "AFTERGLOW_WEB_ROM_SOURCE: name the system ROM's generated source from a host build "
    "(HOST/generated/system_rom_data.cpp, which cmake --build HOST --target afterglow_core makes); scripts/build-web.sh does")
endif()
if(NOT EXISTS "${AFTERGLOW_WEB_ROM_SOURCE}")
  message(FATAL_ERROR "AFTERGLOW_WEB_ROM_SOURCE: ${AFTERGLOW_WEB_ROM_SOURCE} does not exist; build the host's afterglow_core first")
endif()
set(AFTERGLOW_ROM_CPP "${AFTERGLOW_WEB_ROM_SOURCE}")

# -O2 for compiling and linking (Emscripten's optimizer runs at link time),
# as the page's figures in docs/performance.md were measured; a missing
# return is a trap in WebAssembly, so an error.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-Werror=return-type)

# The page's program, afterglow.js with its afterglow.wasm, which the page
# (web/index.html, web/page.js) loads: its entry and platform on the core
# and the front end; the file system, ccall and the run dependencies are
# what page.js uses of Emscripten's runtime. No ports: none are needed, and
# they are downloaded.
function(afterglow_add_page)
  add_executable(afterglow_page ${CMAKE_SOURCE_DIR}/frontend/web_main.cpp ${CMAKE_SOURCE_DIR}/platform/web.cpp)
  target_link_libraries(afterglow_page PRIVATE afterglow_frontend)
  set_target_properties(afterglow_page PROPERTIES OUTPUT_NAME afterglow SUFFIX .js)
  target_link_options(afterglow_page PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=FS,ccall,addRunDependency,removeRunDependency)
endfunction()
