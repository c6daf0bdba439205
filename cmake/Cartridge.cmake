# afterglow_add_cartridge(NAME SOURCE src.asm [OUTPUT file.bin] [INCLUDE_DIRS dir...] [DEPENDS file...])
#
# Builds a cartridge for the open system ROM from 6809 source: afterglow-asm
# assembles it from $0000 (with kit/afterglow.inc on the include path), then
# afterglow-cart fills in the header's length and checksum. A target NAME
# builds NAME.bin (or OUTPUT) with its listing NAME.lst and symbols NAME.sym
# beside it, for `afterglow-run --debug --cart NAME.bin --symbols NAME.sym`.
#
# Inside this project the tools are the build's own targets. A project of
# its own gets this function from the installed kit with
# find_package(Afterglow) (cmake/AfterglowConfig.cmake, which finds the
# tools in the kit's prefix), or includes this file and finds the tools on
# the PATH.
set(AFTERGLOW_KIT_DIR ${CMAKE_CURRENT_LIST_DIR}/../kit CACHE PATH "Where afterglow.inc is")

function(afterglow_add_cartridge name)
  cmake_parse_arguments(CART "" "SOURCE;OUTPUT" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT CART_SOURCE)
    message(FATAL_ERROR "afterglow_add_cartridge(${name}): SOURCE is missing")
  endif()
  get_filename_component(source ${CART_SOURCE} ABSOLUTE)
  if(CART_OUTPUT)
    get_filename_component(image ${CART_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  else()
    set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin)
  endif()
  get_filename_component(stem ${image} NAME_WLE)
  get_filename_component(dir ${image} DIRECTORY)
  if(TARGET afterglow-asm AND TARGET afterglow-cart)
    set(asm $<TARGET_FILE:afterglow-asm>)
    set(seal $<TARGET_FILE:afterglow-cart>)
    set(tool_deps afterglow-asm afterglow-cart)
  else()
    find_program(AFTERGLOW_ASM afterglow-asm REQUIRED)
    find_program(AFTERGLOW_CART afterglow-cart REQUIRED)
    set(asm ${AFTERGLOW_ASM})
    set(seal ${AFTERGLOW_CART})
    set(tool_deps)
  endif()
  get_filename_component(source_dir ${source} DIRECTORY)
  set(includes -I ${source_dir} -I ${AFTERGLOW_KIT_DIR})
  foreach(d ${CART_INCLUDE_DIRS})
    get_filename_component(d ${d} ABSOLUTE)
    list(APPEND includes -I ${d})
  endforeach()
  add_custom_command(OUTPUT ${image} ${dir}/${stem}.lst ${dir}/${stem}.sym
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${asm} ${source} -o ${image} --origin 0 --overlap-error ${includes}
            --listing ${dir}/${stem}.lst --symbols ${dir}/${stem}.sym
    COMMAND ${seal} ${image}
    DEPENDS ${source} ${AFTERGLOW_KIT_DIR}/afterglow.inc ${CART_DEPENDS} ${tool_deps}
    COMMENT "Building the cartridge ${stem}.bin"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${image})
endfunction()
