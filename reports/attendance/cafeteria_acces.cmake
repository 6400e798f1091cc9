# The cafeteria and common-room reports and the access, presence and meal
# reports: their rules (core) and their forms (reports_forms_ui, registered
# by EnregistrerFenetresEtats).
target_sources(reports_core PRIVATE attendance/etats_cafeteria.cpp attendance/etats_acces.cpp)

# Their rows added to the tests' school (platform/testing/school_cafeteria_acces.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_cafeteria_acces.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_cafeteria_acces.sql COPYONLY)

varnoke_test(reports_cafeteria_acces_tests core
  SOURCES attendance/etats_cafeteria_test.cpp attendance/etats_acces_test.cpp
  LIBS reports_core)

# The forms (reports_forms_ui): "Accès division" asks the access decision for
# the meal's prestation, the statistics the wallet module for the balance.
target_sources(reports_forms_ui PRIVATE attendance/etats_cafeteria_acces_forms.cpp)
target_link_libraries(reports_forms_ui PUBLIC access_core finance_core)
varnoke_test(reports_cafeteria_acces_forms_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          attendance/etats_cafeteria_acces_forms_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_cafeteria_acces_forms_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
