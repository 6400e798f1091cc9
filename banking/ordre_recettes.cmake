# The validated meal-ticket revenue orders: the per-individual computation,
# the numbering, the parent chain and the validation (services, on the
# balances engine), tested on the school with its revenue-order pupils.
target_sources(banking_services PRIVATE ordre_recettes_valider.cpp)
target_link_libraries(banking_services PUBLIC finance_core aids_core)

varnoke_test(banking_ordre_recettes_tests core
  SOURCES ordre_recettes_valider_test.cpp
  LIBS banking_services finance_core aids_core)

# The report form, its page "Valider" and the picker of validated orders
# (banking_forms_ui, on the report forms' base); the three templates are in
# reports/templates/Recettes.
target_sources(banking_forms_ui PRIVATE etat_ordre_recettes_valider_form.cpp)

varnoke_test(banking_ordre_recettes_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
          etat_ordre_recettes_valider_form_test.cpp
  LIBS banking_forms_ui app_data_core Qt6::Test)
target_compile_definitions(banking_ordre_recettes_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
