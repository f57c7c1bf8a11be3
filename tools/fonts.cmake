# Stroked fonts of the graphics text (small.chr, triplex.chr) from Debian's
# Hershey glyphs, linked into the program as arrays (a file of the same name
# in the installation directory overrides one), and the library's 8x8
# bitmap font from a console font.
find_package(ZLIB REQUIRED)
add_executable(mkfont ${CMAKE_SOURCE_DIR}/tools/mkfont.cpp)
target_link_libraries(mkfont PRIVATE ZLIB::ZLIB)

set(TAVO_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Hershey font data (.jhf)")
set(TAVO_CONSOLE_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH "8x8 console font (PSF)")

# small: monospaced simplex, capitals 8 units high in cells 8 wide.
set(TAVO_FONT_DIR ${CMAKE_BINARY_DIR}/generated/fonts)
file(MAKE_DIRECTORY ${TAVO_FONT_DIR})
add_custom_command(
  OUTPUT ${TAVO_FONT_DIR}/small.chr
  COMMAND mkfont chr ${TAVO_FONT_DIR}/small.chr LITT
          ${TAVO_HERSHEY_DIR}/futural.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf 8 21 8
  DEPENDS mkfont ${TAVO_HERSHEY_DIR}/futural.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf
  COMMENT "Stroked font small.chr")
# triplex: proportional triplex roman, three quarters of the Hershey size.
add_custom_command(
  OUTPUT ${TAVO_FONT_DIR}/triplex.chr
  COMMAND mkfont chr ${TAVO_FONT_DIR}/triplex.chr TRIP
          ${TAVO_HERSHEY_DIR}/rowmant.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf 3 4
  DEPENDS mkfont ${TAVO_HERSHEY_DIR}/rowmant.jhf ${TAVO_HERSHEY_DIR}/cyrillic.jhf
  COMMENT "Stroked font triplex.chr")
set(TAVO_FONTS_SOURCE ${CMAKE_BINARY_DIR}/generated/fonts.cpp)
add_custom_command(
  OUTPUT ${TAVO_FONTS_SOURCE}
  COMMAND mkfont embed ${TAVO_FONTS_SOURCE}
          small_font ${TAVO_FONT_DIR}/small.chr triplex_font ${TAVO_FONT_DIR}/triplex.chr
  DEPENDS mkfont ${TAVO_FONT_DIR}/small.chr ${TAVO_FONT_DIR}/triplex.chr
  COMMENT "Stroked fonts linked into the program")
target_sources(tavo_sys PRIVATE ${TAVO_FONTS_SOURCE})

set(TAVO_FONT8X8_SOURCE ${CMAKE_BINARY_DIR}/generated/font8x8.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${TAVO_FONT8X8_SOURCE}
  COMMAND mkfont bitmap ${TAVO_FONT8X8_SOURCE} ${TAVO_CONSOLE_FONT}
  DEPENDS mkfont
  COMMENT "8x8 bitmap font of the graphics library")
target_sources(tavo_sys PRIVATE ${TAVO_FONT8X8_SOURCE})
