# The receivables statement per workstation and the reconstated records:
# their rules (reports_services) and the tests' school
# (platform/testing/school_droits_constates_zyl.h).
target_sources(reports_services PRIVATE finance/droits_constates_zyl.cpp)
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_droits_constates_zyl.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_droits_constates_zyl.sql COPYONLY)
varnoke_test(reports_droits_constates_tests core
  SOURCES finance/droits_constates_zyl_test.cpp
  LIBS reports_services)

# The scholarship lists and the family-quotient reports: their rules.
target_sources(reports_services PRIVATE finance/bourses_quotient_etats.cpp)
target_sources(reports_droits_constates_tests PRIVATE finance/bourses_quotient_etats_test.cpp)

# The forms (reports_finance_ui, registered by EnregistrerFenetresEtats).
target_sources(reports_finance_ui PRIVATE finance/etats_droits_constates_forms.cpp)
varnoke_test(reports_droits_constates_ui_tests ui
  SOURCES finance/etats_droits_constates_forms_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_finance_ui app_data_core Qt6::Test)
target_compile_definitions(reports_droits_constates_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")
# "Rappels de bourses" and "Aides quotient collège".
target_sources(reports_finance_ui PRIVATE finance/etats_bourses_quotient_forms.cpp)
target_sources(reports_droits_constates_ui_tests PRIVATE finance/etats_bourses_quotient_forms_test.cpp)
