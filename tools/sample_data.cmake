# The sample databases (data/<name>/) and the mobility table file
# (data/tables/), built by mksample from the published data sets; growth is
# the chick weights as a chain of weight classes, one variable per day. The CSV
# files come from ../shared/data beside the clone when present, else from
# the copy kept in data/csv.
add_executable(mksample ${CMAKE_SOURCE_DIR}/tools/mksample.cpp)
if(EXISTS ${CMAKE_SOURCE_DIR}/../shared/data/titanic.csv)
  set(TAVO_SAMPLE_CSV ${CMAKE_SOURCE_DIR}/../shared/data)
else()
  set(TAVO_SAMPLE_CSV ${CMAKE_SOURCE_DIR}/data/csv)
endif()
set(TAVO_SAMPLE_INPUTS "")
foreach(f titanic hair_eye_color ucb_admissions occupational_status iris chick_weight)
  list(APPEND TAVO_SAMPLE_INPUTS ${TAVO_SAMPLE_CSV}/${f}.csv)
endforeach()
set(TAVO_SAMPLE_OUTPUTS "")
foreach(db titanic haireye ucb mobility iris chicks growth)
  list(APPEND TAVO_SAMPLE_OUTPUTS ${TAVO_INSTALL_TREE}/data/${db}/CAT.CAT)
endforeach()
list(APPEND TAVO_SAMPLE_OUTPUTS ${TAVO_INSTALL_TREE}/data/tables/MOBILITY.TAB)
add_custom_command(
  OUTPUT ${TAVO_SAMPLE_OUTPUTS}
  COMMAND mksample ${TAVO_SAMPLE_CSV} ${TAVO_INSTALL_TREE}
  DEPENDS mksample ${TAVO_SAMPLE_INPUTS}
  COMMENT "Building the sample databases")
set_property(GLOBAL APPEND PROPERTY TAVO_INSTALL_OUTPUTS ${TAVO_SAMPLE_OUTPUTS})
