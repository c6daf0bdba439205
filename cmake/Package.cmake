# The Debian package (scripts/build-deb.sh, or `cpack -G DEB` in a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr): everything `cmake --install`
# puts in place, in Debian's folders, with the dependencies dpkg-shlibdeps
# finds for the libraries the programs and the libretro core link
# (dpkg-dev).
set(CPACK_PACKAGE_NAME afterglow)
set(CPACK_PACKAGE_VENDOR "The Afterglow developers")
set(CPACK_PACKAGE_CONTACT "The Afterglow developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "emulator of an 8-bit vector-display game console")
set(CPACK_PACKAGE_DESCRIPTION "Afterglow emulates an 8-bit vector-display console: its MC6809 CPU, 6522 VIA,
analog vector beam and AY-3-8910 sound, drawn at the display's own resolution
with phosphor afterglow. It comes with an open system ROM and its game
MOONDROP, the cartridge NEEDLE RUN, a headless runner, a 6809 assembler and
cartridge kit, and a libretro core for RetroArch with its info file.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS retroarch)
set(CPACK_STRIP_FILES ON)
include(CPack)
