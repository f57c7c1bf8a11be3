# The shell's installation files: config.tvo compiled from the menu source,
# picture.tvo packed from its drawing, and the default pth.tvo.
add_executable(mkconfig ${CMAKE_SOURCE_DIR}/tools/mkconfig.cpp)
add_executable(mkpicture ${CMAKE_SOURCE_DIR}/tools/mkpicture.cpp)

add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/config.tvo
  COMMAND mkconfig ${CMAKE_SOURCE_DIR}/install/config.menu ${TAVO_INSTALL_TREE}/config.tvo
  DEPENDS mkconfig ${CMAKE_SOURCE_DIR}/install/config.menu
  COMMENT "Compiling the menu into config.tvo")
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/picture.tvo
  COMMAND mkpicture ${CMAKE_SOURCE_DIR}/install/picture.art ${TAVO_INSTALL_TREE}/picture.tvo
  DEPENDS mkpicture ${CMAKE_SOURCE_DIR}/install/picture.art
  COMMENT "Packing the splash picture into picture.tvo")
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/pth.tvo
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/install/pth.txt ${TAVO_INSTALL_TREE}/pth.tvo
  DEPENDS ${CMAKE_SOURCE_DIR}/install/pth.txt
  COMMENT "Default paths into pth.tvo")
set_property(GLOBAL APPEND PROPERTY TAVO_INSTALL_OUTPUTS
  ${TAVO_INSTALL_TREE}/config.tvo ${TAVO_INSTALL_TREE}/picture.tvo ${TAVO_INSTALL_TREE}/pth.tvo)
