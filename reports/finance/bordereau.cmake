# The cheque remittance slip ("Bordereau remise de chèques", "Bordereau de
# remise"): its rules (reports_core) and its form (reports_finance_ui,
# registered by EnregistrerFenetresEtats).
target_sources(reports_core PRIVATE finance/bordereau_remise.cpp)

# The slip's receipts added to the tests' school (platform/testing/school_bordereau.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_bordereau.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_bordereau.sql COPYONLY)

varnoke_test(reports_bordereau_tests core
  SOURCES finance/bordereau_remise_test.cpp
  LIBS reports_core)

# The form and its registration.
target_sources(reports_finance_ui PRIVATE finance/etat_bordereau_remise_form.cpp finance/fenetres_encaissements.cpp)
varnoke_test(reports_bordereau_ui_tests ui
  SOURCES finance/etat_bordereau_remise_form_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_bordereau_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")

# The receipt reports' module of database objects (the ventilation labels).
target_sources(reports_core PRIVATE script_sql.cpp)
target_sources(reports_bordereau_tests PRIVATE script_sql_test.cpp)
