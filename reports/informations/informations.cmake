# The "Informations" reports (the reference tables), the generic list of
# individuals, and the drink-ticket and suspension lists: their statements
# (core) and their forms (reports_forms_ui, registered by
# EnregistrerFenetresEtats).
target_sources(reports_core PRIVATE informations/etats_informations.cpp)

# Their tests' rows added to the school (platform/testing/school_informations.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_informations.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_informations.sql COPYONLY)

varnoke_test(reports_informations_tests core
  SOURCES informations/etats_informations_test.cpp
  LIBS reports_core)

# The forms.
target_sources(reports_forms_ui PRIVATE informations/etats_informations_forms.cpp)
varnoke_test(reports_informations_forms_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          informations/etats_informations_forms_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_informations_forms_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The guardians', direct debits', refunds' and transfers' lists: their statements.
target_sources(reports_core PRIVATE finance/listes_finances.cpp)
target_sources(reports_informations_tests PRIVATE finance/listes_finances_test.cpp)
target_sources(reports_forms_ui PRIVATE finance/listes_finances_forms.cpp)
target_sources(reports_informations_forms_tests PRIVATE finance/listes_finances_forms_test.cpp)
