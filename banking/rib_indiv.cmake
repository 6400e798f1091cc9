# The guardians' bank details: the checks and forms (banking_core) and the
# quick-entry dialog with the developer's RIB test form (banking_forms_ui).
target_sources(banking_core PRIVATE rib_indiv.cpp)
target_sources(banking_forms_ui PRIVATE rib_indiv_form.cpp)
varnoke_test(banking_rib_indiv_ui_tests ui
  SOURCES rib_indiv_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS banking_forms_ui app_data_core Qt6::Test)
target_compile_definitions(banking_rib_indiv_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
