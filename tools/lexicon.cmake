# lxn.tvo: the lexicon of every user-visible text, compiled from
# install/lexicon.txt by mklxn (which checks numbering, ids and line lengths).
# mklxn also writes lexicon_ids.h (enum class Lx, the entries' names) into
# the build tree; every target linking tavo_sys can include it.
add_executable(mklxn ${CMAKE_SOURCE_DIR}/tools/mklxn.cpp)
add_custom_command(
  OUTPUT ${TAVO_INSTALL_TREE}/lxn.tvo
  COMMAND mklxn ${CMAKE_SOURCE_DIR}/install/lexicon.txt ${TAVO_INSTALL_TREE}/lxn.tvo 687
  DEPENDS mklxn ${CMAKE_SOURCE_DIR}/install/lexicon.txt
  COMMENT "Compiling the lexicon into lxn.tvo")
set_property(GLOBAL APPEND PROPERTY TAVO_INSTALL_OUTPUTS ${TAVO_INSTALL_TREE}/lxn.tvo)

set(TAVO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${TAVO_GENERATED_DIR})
add_custom_command(
  OUTPUT ${TAVO_GENERATED_DIR}/lexicon_ids.h
  COMMAND mklxn --header ${CMAKE_SOURCE_DIR}/install/lexicon.txt ${TAVO_GENERATED_DIR}/lexicon_ids.h
  DEPENDS mklxn ${CMAKE_SOURCE_DIR}/install/lexicon.txt
  COMMENT "Writing the lexicon ids into lexicon_ids.h")
target_sources(tavo_sys PRIVATE ${TAVO_GENERATED_DIR}/lexicon_ids.h)
target_include_directories(tavo_sys PUBLIC ${TAVO_GENERATED_DIR})
