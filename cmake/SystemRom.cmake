# Supplies the 8,192-byte system ROM image to the core library as constant
# data. By default the build makes the open ROM from source; the cache
# variable AFTERGLOW_SYSTEM_ROM names a user's own image instead.
set(AFTERGLOW_ROM_SIZE 8192)
set(AFTERGLOW_ROM_CPP ${CMAKE_BINARY_DIR}/generated/system_rom_data.cpp)

if(AFTERGLOW_SYSTEM_ROM)
  if(NOT EXISTS "${AFTERGLOW_SYSTEM_ROM}")
    message(FATAL_ERROR "AFTERGLOW_SYSTEM_ROM: ${AFTERGLOW_SYSTEM_ROM} does not exist")
  endif()
  file(SIZE "${AFTERGLOW_SYSTEM_ROM}" _rom_size)
  if(NOT _rom_size EQUAL AFTERGLOW_ROM_SIZE)
    message(FATAL_ERROR "AFTERGLOW_SYSTEM_ROM: ${AFTERGLOW_SYSTEM_ROM} is ${_rom_size} bytes; a system ROM image must be exactly ${AFTERGLOW_ROM_SIZE} bytes")
  endif()
  set(AFTERGLOW_ROM_IMAGE "${AFTERGLOW_SYSTEM_ROM}")
  set(AFTERGLOW_ROM_DEPENDS "${AFTERGLOW_SYSTEM_ROM}")
else()
  # The stand-in image: a frame loop written out in tools/standin_rom.cpp.
  set(AFTERGLOW_ROM_IMAGE ${CMAKE_BINARY_DIR}/generated/system_rom.bin)
  add_custom_command(OUTPUT ${AFTERGLOW_ROM_IMAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND afterglow-standin-rom ${AFTERGLOW_ROM_IMAGE}
    DEPENDS afterglow-standin-rom
    COMMENT "Building the stand-in system ROM")
  set(AFTERGLOW_ROM_DEPENDS ${AFTERGLOW_ROM_IMAGE} afterglow-standin-rom)
endif()

add_custom_command(OUTPUT ${AFTERGLOW_ROM_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND afterglow-embed ${AFTERGLOW_ROM_IMAGE} ${AFTERGLOW_ROM_CPP} system_rom ${AFTERGLOW_ROM_SIZE}
  DEPENDS ${AFTERGLOW_ROM_DEPENDS} afterglow-embed
  COMMENT "Embedding the system ROM image")
