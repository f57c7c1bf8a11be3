# help.tvo: the help texts of install/help/*.hlp compiled by mkhelp.
add_executable(mkhelp ${CMAKE_SOURCE_DIR}/tools/mkhelp.cpp)
file(GLOB TAVO_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/install/help/*.hlp)
list(SORT TAVO_HELP_SOURCES)
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/help.tvo
  COMMAND mkhelp ${TAVO_INSTALL_TREE}/help.tvo ${TAVO_HELP_SOURCES}
  DEPENDS mkhelp ${TAVO_HELP_SOURCES}
  COMMENT "Compiling the help texts into help.tvo")
set_property(GLOBAL APPEND PROPERTY TAVO_INSTALL_OUTPUTS ${TAVO_INSTALL_TREE}/help.tvo)
