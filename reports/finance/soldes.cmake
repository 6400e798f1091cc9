# The general balances report ("Soldes"): its lines on an engine of their
# own (reports_services, no widgets) and its form (reports_forms_ui).
if(NOT TARGET reports_services)
  varnoke_core_library(reports_services SOURCES LIBS reports_core finance_core)
endif()
target_sources(reports_services PRIVATE finance/soldes_generaux.cpp)

# The balances reports' rows added to the tests' school (platform/testing/school_balances_etats.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_soldes.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_soldes.sql COPYONLY)

varnoke_test(reports_soldes_generaux_tests core
  SOURCES finance/soldes_generaux_test.cpp
  LIBS reports_services)

# The forms (reports_finance_ui, part of reports_forms_ui, whose
# EnregistrerFenetresEtats registers them): they need neither the
# individuals' windows nor the other report forms.
varnoke_ui_library(reports_finance_ui SOURCES finance/etat_general_soldes_form.cpp finance/fenetres_soldes.cpp LIBS reports_ui reports_services)
target_link_libraries(reports_forms_ui PUBLIC reports_finance_ui)
varnoke_test(reports_soldes_generaux_ui_tests ui
  SOURCES finance/etat_general_soldes_form_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_finance_ui app_data_core Qt6::Test)
target_compile_definitions(reports_soldes_generaux_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")

# The account situation sheet of the individual's file: its blocks
# (reports_services) and its form (reports_forms_ui, registered by
# EnregistrerFenetresEtats and opened by the file through the registry).
target_sources(reports_services PRIVATE attendance/situation_fiche.cpp)
target_sources(reports_finance_ui PRIVATE attendance/etat_situation_fiche_form.cpp)
target_sources(reports_soldes_generaux_tests PRIVATE attendance/situation_fiche_test.cpp)
target_sources(reports_soldes_generaux_ui_tests PRIVATE attendance/etat_situation_fiche_form_test.cpp)

# The debtor recap ("Créances") and the deactivated regime check: their rules.
target_sources(reports_services PRIVATE finance/soldes_recap.cpp)
target_sources(reports_soldes_generaux_tests PRIVATE finance/soldes_recap_test.cpp)

# The account position of the flat-rate wallets ("Position des comptes forfait"): its rules.
target_sources(reports_services PRIVATE finance/position_comptes.cpp)
target_sources(reports_soldes_generaux_tests PRIVATE finance/position_comptes_test.cpp)

# "Position des comptes forfait", "Créances" and "Respect régime désactivé".
target_sources(reports_finance_ui PRIVATE finance/etats_soldes_forms.cpp)
target_sources(reports_soldes_generaux_ui_tests PRIVATE finance/etats_soldes_forms_test.cpp)

# "Soldes essai": its lines from the batch wallets (reports_services).
target_sources(reports_services PRIVATE finance/soldes_essai.cpp)
target_sources(reports_soldes_generaux_tests PRIVATE finance/soldes_essai_test.cpp)
# Its form (reports_forms_ui: the page "Individus" has the individuals' picker).
target_sources(reports_forms_ui PRIVATE finance/etat_soldes_essai_form.cpp)
varnoke_test(reports_soldes_essai_ui_tests ui
  SOURCES finance/etat_soldes_essai_form_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_soldes_essai_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_FINANCE_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/finance/testdata"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")
