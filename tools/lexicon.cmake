# lxn.tvo: the lexicon of every user-visible text, compiled from
# install/lexicon.txt by mklxn (which checks numbering and line lengths).
add_executable(mklxn ${CMAKE_SOURCE_DIR}/tools/mklxn.cpp)
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/lxn.tvo
  COMMAND mklxn ${CMAKE_SOURCE_DIR}/install/lexicon.txt ${TAVO_INSTALL_TREE}/lxn.tvo 682
  DEPENDS mklxn ${CMAKE_SOURCE_DIR}/install/lexicon.txt
  COMMENT "Compiling the lexicon into lxn.tvo")
set_property(GLOBAL APPEND PROPERTY TAVO_INSTALL_OUTPUTS ${TAVO_INSTALL_TREE}/lxn.tvo)
