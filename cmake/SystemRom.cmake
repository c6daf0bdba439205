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
  # The open system ROM: rom/main.asm and its includes, assembled by our own
  # assembler into the 8 KiB at $E000-$FFFF. Anything assembled outside the
  # image, code running into the frame wait at $F19C or data running into the
  # vectors at $FFF2 is an assembler error, and the build stops on it.
  file(GLOB AFTERGLOW_ROM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/rom/*.asm)
  set(AFTERGLOW_ROM_IMAGE ${CMAKE_BINARY_DIR}/generated/system_rom.bin)
  set(AFTERGLOW_ROM_LISTING ${CMAKE_BINARY_DIR}/generated/system_rom.lst)
  set(AFTERGLOW_ROM_SYMBOLS ${CMAKE_BINARY_DIR}/generated/system_rom.sym)
  add_custom_command(OUTPUT ${AFTERGLOW_ROM_IMAGE} ${AFTERGLOW_ROM_LISTING} ${AFTERGLOW_ROM_SYMBOLS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -DASM=$<TARGET_FILE:afterglow-asm> -DSOURCE=${CMAKE_SOURCE_DIR}/rom/main.asm
            -DIMAGE=${AFTERGLOW_ROM_IMAGE} -DLISTING=${AFTERGLOW_ROM_LISTING} -DSYMBOLS=${AFTERGLOW_ROM_SYMBOLS}
            -DSIZE=${AFTERGLOW_ROM_SIZE} -P ${CMAKE_SOURCE_DIR}/cmake/AssembleRom.cmake
    DEPENDS ${AFTERGLOW_ROM_SOURCES} afterglow-asm
    COMMENT "Assembling the open system ROM"
    VERBATIM)
  set(AFTERGLOW_ROM_DEPENDS ${AFTERGLOW_ROM_IMAGE} afterglow-asm)
endif()

add_custom_command(OUTPUT ${AFTERGLOW_ROM_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND afterglow-embed ${AFTERGLOW_ROM_IMAGE} ${AFTERGLOW_ROM_CPP} system_rom ${AFTERGLOW_ROM_SIZE}
  DEPENDS ${AFTERGLOW_ROM_DEPENDS} afterglow-embed
  COMMENT "Embedding the system ROM image")
