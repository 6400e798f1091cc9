# Fixed-record bank payment files (240 and 160 characters a record): the
# layouts and the run in banking_core, checked position by position and
# against golden files (bankfile/testdata).
target_sources(banking_core PRIVATE bankfile/fichier_bancaire.cpp bankfile/disquette_banque.cpp)
varnoke_test(banking_bankfile_tests core
  SOURCES bankfile/fichier_bancaire_test.cpp bankfile/disquette_banque_test.cpp
  LIBS banking_core)
target_compile_definitions(banking_bankfile_tests PRIVATE
  VARNOKE_BANKFILE_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/bankfile/testdata")

# The window (banking_forms_ui: it stands on the individuals' selection
# frames and the report preview).
target_sources(banking_forms_ui PRIVATE bankfile/disquette_banque_form.cpp)
varnoke_test(banking_bankfile_ui_tests ui
  SOURCES bankfile/disquette_banque_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_forms_ui app_data_core Qt6::Test)
target_compile_definitions(banking_bankfile_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
