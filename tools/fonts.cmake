# Stroked fonts of the graphics text (small.chr, triplex.chr) from Debian's
# Hershey glyphs, and the library's 8x8 bitmap font from a console font.
find_package(ZLIB REQUIRED)
add_executable(mkfont ${CMAKE_SOURCE_DIR}/tools/mkfont.cpp)
target_link_libraries(mkfont PRIVATE ZLIB::ZLIB)

set(TAVO_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Hershey font data (.jhf)")
set(TAVO_CONSOLE_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH "8x8 console font (PSF)")

# small: monospaced simplex, capitals 8 units high in cells 8 wide.
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/small.chr
  COMMAND mkfont chr ${TAVO_INSTALL_TREE}/small.chr LITT
          ${TAVO_HERSHEY_DIR}/futural.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf 8 21 8
  DEPENDS mkfont ${TAVO_HERSHEY_DIR}/futural.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf
  COMMENT "Stroked font small.chr")
# triplex: proportional triplex roman, three quarters of the Hershey size.
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/triplex.chr
  COMMAND mkfont chr ${TAVO_INSTALL_TREE}/triplex.chr TRIP
          ${TAVO_HERSHEY_DIR}/rowmant.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf 3 4
  DEPENDS mkfont ${TAVO_HERSHEY_DIR}/rowmant.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf
  COMMENT "Stroked font triplex.chr")
set_property(GLOBAL APPEND PROPERTY TAVO_INSTALL_OUTPUTS
  ${TAVO_INSTALL_TREE}/small.chr ${TAVO_INSTALL_TREE}/triplex.chr)

set(TAVO_FONT8X8_SOURCE ${CMAKE_BINARY_DIR}/generated/font8x8.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${TAVO_FONT8X8_SOURCE}
  COMMAND mkfont bitmap ${TAVO_FONT8X8_SOURCE} ${TAVO_CONSOLE_FONT}
  DEPENDS mkfont
  COMMENT "8x8 bitmap font of the graphics library")
target_sources(tavo_sys PRIVATE ${TAVO_FONT8X8_SOURCE})
