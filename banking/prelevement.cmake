# Automatic direct debits: the amounts, the payers' split and the debit
# receipts (services), then their window and the SEPA mandate form (ui).
target_sources(banking_services PRIVATE prelevement_auto.cpp mandat_sepa.cpp)
# The mandates are mailed to the guardians.
target_link_libraries(banking_services PUBLIC letters_core)

varnoke_test(banking_prelevement_tests core
  SOURCES prelevement_auto_test.cpp mandat_sepa_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS banking_services individuals_core app_data_core admin_core reports_core aids_core)

# The window of the runs.
target_sources(banking_forms_ui PRIVATE prelevement_auto_form.cpp etat_mandat_sepa_form.cpp)

varnoke_test(banking_prelevement_ui_tests ui
  SOURCES prelevement_auto_form_test.cpp etat_mandat_sepa_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_forms_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(banking_prelevement_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_TEMPLATES_DIR="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_BANKING_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")

# The two debit payers of the individual's file (the guardians list's
# second-debtor object), from the file's frames to the SEPA debit file.
target_sources(banking_forms_ui PRIVATE responsables_prelevement_fiche.cpp)
varnoke_test(banking_responsables_prelevement_tests ui
  SOURCES responsables_prelevement_fiche_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_forms_ui banking_core app_data_core admin_core reports_core aids_core Qt6::Test)
