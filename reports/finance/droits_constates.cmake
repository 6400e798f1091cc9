# The receivables statement per workstation and the reconstated records:
# their rules (reports_services) and the tests' school
# (platform/testing/school_droits_constates_zyl.h).
target_sources(reports_services PRIVATE finance/droits_constates_zyl.cpp)
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_droits_constates_zyl.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_droits_constates_zyl.sql COPYONLY)
varnoke_test(reports_droits_constates_tests core
  SOURCES finance/droits_constates_zyl_test.cpp
  LIBS reports_services)

# The scholarship lists and the family-quotient reports: their rules, and
# the lists' rows of the tests (platform/testing/school_bourses_listes_etats.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_bourses_listes_etats.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_bourses_listes_etats.sql COPYONLY)
target_sources(reports_services PRIVATE finance/bourses_quotient_etats.cpp)
target_sources(reports_droits_constates_tests PRIVATE finance/bourses_quotient_etats_test.cpp)

# The forms (reports_forms_ui: the receivables' page "Individus" has the
# individuals' picker), registered by EnregistrerFenetresEtats.
target_sources(reports_forms_ui PRIVATE finance/etats_droits_constates_forms.cpp)
varnoke_test(reports_droits_constates_ui_tests ui
  SOURCES finance/etats_droits_constates_forms_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_droits_constates_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")
# The scholarship lists, prorations, quotient deductions and reminders, and
# the family-quotient reports.
target_sources(reports_forms_ui PRIVATE finance/etats_bourses_quotient_forms.cpp)
target_sources(reports_droits_constates_ui_tests PRIVATE finance/etats_bourses_quotient_forms_test.cpp)
