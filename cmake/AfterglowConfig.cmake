# The cartridge kit for a project of its own:
#
#   find_package(Afterglow REQUIRED)      # with CMAKE_PREFIX_PATH=<install prefix>
#   afterglow_add_cartridge(game SOURCE game.asm)
#
# Installed as <prefix>/share/afterglow/cmake/AfterglowConfig.cmake beside
# Cartridge.cmake, with the kit's include file in <prefix>/share/afterglow/kit
# and the tools in <prefix>/bin. Sets AFTERGLOW_KIT_DIR (the folder of
# afterglow.inc), AFTERGLOW_ASM and AFTERGLOW_CART (the tools) and defines
# afterglow_add_cartridge (cmake/Cartridge.cmake).
get_filename_component(_afterglow_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
find_program(AFTERGLOW_ASM afterglow-asm HINTS "${_afterglow_prefix}/bin" NO_DEFAULT_PATH)
find_program(AFTERGLOW_ASM afterglow-asm)
find_program(AFTERGLOW_CART afterglow-cart HINTS "${_afterglow_prefix}/bin" NO_DEFAULT_PATH)
find_program(AFTERGLOW_CART afterglow-cart)
if(NOT AFTERGLOW_ASM OR NOT AFTERGLOW_CART)
  set(Afterglow_FOUND FALSE)
  set(Afterglow_NOT_FOUND_MESSAGE "afterglow-asm and afterglow-cart are not in ${_afterglow_prefix}/bin nor on the PATH")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/Cartridge.cmake")
unset(_afterglow_prefix)
