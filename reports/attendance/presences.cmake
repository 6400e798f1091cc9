# The attendance lists and summaries: their rules (core, over the family
# quotient's bracket queries), the regularisation of unused reservations
# (services, over the balances engine) and their forms (reports_forms_ui).
target_sources(reports_core PRIVATE attendance/presences.cpp)
target_link_libraries(reports_core PUBLIC aids_core)
target_sources(reports_services PRIVATE attendance/regularisation_resa.cpp)

# Their rows added to the tests' school (platform/testing/school_presences.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_presences.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_presences.sql COPYONLY)

varnoke_test(reports_presences_tests core
  SOURCES attendance/presences_test.cpp attendance/regularisation_resa_test.cpp
  LIBS reports_services)

# The forms (reports_forms_ui, registered by EnregistrerFenetresEtats).
target_sources(reports_forms_ui PRIVATE attendance/presences_forms.cpp)
varnoke_test(reports_presences_forms_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          attendance/presences_forms_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_presences_forms_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
