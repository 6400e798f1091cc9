# The receivables for the school accounting: the run, its rows, the
# validation and the reconstatation (services, on a balances engine of its
# own), tested on the school with the receivables pupils.
target_sources(banking_services PRIVATE droits_constates.cpp)
target_link_libraries(banking_services PUBLIC finance_core aids_core)

varnoke_test(banking_droits_constates_tests core
  SOURCES droits_constates_test.cpp
  LIBS banking_services finance_core aids_core)

# The report form (banking_forms_ui, on the report forms' base); its two
# templates are in reports/templates/Recettes/Restauration.
target_sources(banking_forms_ui PRIVATE droits_constates_form.cpp)

varnoke_test(banking_droits_constates_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
          droits_constates_form_test.cpp
  LIBS banking_forms_ui app_data_core Qt6::Test)
target_compile_definitions(banking_droits_constates_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
