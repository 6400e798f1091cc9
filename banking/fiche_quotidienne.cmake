# The daily receipts sheet: its rules and numbering (core), the report form
# and the dialog of the numbered sheets (banking_forms_ui, the banking
# windows that stand on the report forms' base).
target_sources(banking_core PRIVATE fiche_quotidienne.cpp num_fqe.cpp)

target_link_libraries(banking_forms_ui PUBLIC banking_ui reports_ui)
target_sources(banking_forms_ui PRIVATE etat_fiche_quotidienne_form.cpp num_fqe_archive_form.cpp
                                        fenetres_fiche_quotidienne.cpp)

varnoke_test(banking_fiche_quotidienne_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
          fiche_quotidienne_test.cpp num_fqe_test.cpp etat_fiche_quotidienne_form_test.cpp
  LIBS banking_forms_ui app_data_core Qt6::Test)
target_compile_definitions(banking_fiche_quotidienne_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
