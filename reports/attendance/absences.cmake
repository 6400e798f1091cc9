# The absence reports and the theoretical attendance: their statements and
# the run rule (core), the absence computation over the access decision
# engine (services), their forms (reports_forms_ui).
target_sources(reports_core PRIVATE attendance/absences.cpp)
target_sources(reports_services PRIVATE attendance/calcul_absences.cpp)
target_link_libraries(reports_services PUBLIC access_decision_core)

# The absence reports' rows added to the tests' school (platform/testing/school_absences.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_absences.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_absences.sql COPYONLY)

varnoke_test(reports_absences_tests core
  SOURCES attendance/absences_test.cpp attendance/calcul_absences_test.cpp
  LIBS reports_services)

# The forms (reports_forms_ui, registered by EnregistrerFenetresEtats).
target_sources(reports_forms_ui PRIVATE attendance/absences_forms.cpp)
target_link_libraries(reports_forms_ui PUBLIC reports_services)
varnoke_test(reports_absences_forms_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          attendance/absences_forms_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_absences_forms_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
