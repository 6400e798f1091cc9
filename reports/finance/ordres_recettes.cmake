# The revenue-order reports, the finance situation reports and the days by
# family-quotient bracket: their rules (reports_services: the brackets' names
# come from the aids), tested on the school with their pupils
# (platform/testing/school_ordres_recettes.h).
target_sources(reports_services PRIVATE finance/ordres_recettes_etats.cpp)
varnoke_test(reports_ordres_recettes_tests core
  SOURCES finance/ordres_recettes_etats_test.cpp
  LIBS reports_services)

# The forms (reports_forms_ui: the revenue orders have the individuals'
# picker), registered by EnregistrerFenetresEtats.
target_sources(reports_forms_ui PRIVATE finance/etats_ordres_recettes_forms.cpp)
varnoke_test(reports_ordres_recettes_ui_tests ui
  SOURCES finance/etats_ordres_recettes_forms_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_ordres_recettes_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")
