# The receipt lists: "Ventilations des encaissements" (and of the refunds),
# "Encaissements" (and "Prélèvements rejetés", "Reçus"), "Bilan
# encaissements". Their statements (reports_core) and their forms
# (reports_finance_ui, registered by EnregistrerFenetresEncaissements).
target_sources(reports_core PRIVATE finance/encaissements_listes.cpp)

# The lists' receipts added to the tests' school (platform/testing/school_encaissements.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_encaissements.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_encaissements.sql COPYONLY)

varnoke_test(reports_encaissements_tests core
  SOURCES finance/encaissements_listes_test.cpp
  LIBS reports_core)

# The forms.
target_sources(reports_finance_ui PRIVATE finance/etats_encaissements_forms.cpp)
varnoke_test(reports_encaissements_ui_tests ui
  SOURCES finance/etats_encaissements_forms_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_encaissements_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")

# The history reports: "Modifications FQE", "Modification mouvements" /
# "Suppression mouvements" and "Historique fiche".
target_sources(reports_core PRIVATE finance/historiques.cpp)
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_historiques.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_historiques.sql COPYONLY)
target_sources(reports_encaissements_tests PRIVATE finance/historiques_test.cpp)
# Their forms (reports_forms_ui: "Historique fiche" has the individuals' picker).
target_sources(reports_forms_ui PRIVATE finance/etats_historiques_forms.cpp)
target_sources(reports_encaissements_ui_tests PRIVATE finance/etats_historiques_forms_test.cpp)
