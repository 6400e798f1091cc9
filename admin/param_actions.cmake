# The general parameters' immediate actions (purges, remittance-slip switch,
# card-terminal mode, quotient dates, skin type) in admin_services; the
# holidays, saved-databases and help editors, the device dialogs, the
# configuration wizard and the further options in admin_ui.
target_sources(admin_services PRIVATE param_actions.cpp)
target_link_libraries(admin_services PUBLIC letters_core reports_core)
target_sources(admin_ui PRIVATE param_editeurs.cpp param_configuration.cpp param_peripheriques.cpp
  param_generaux_actions_form.cpp)
target_link_libraries(admin_ui PUBLIC finance_ui letters_ui)

varnoke_test(admin_param_actions_tests core
  SOURCES param_actions_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS admin_services app_data_core admin_core reports_core aids_core letters_core)

varnoke_test(admin_param_actions_ui_tests ui
  SOURCES param_actions_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
    ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS admin_ui app_ui app_data_core admin_core reports_core aids_core letters_core Qt6::Test)
target_compile_definitions(admin_param_actions_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
# The reports archive's test fixture names the report samples.
set_source_files_properties(param_actions_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "VARNOKE_REPORT_SAMPLES=\"${VARNOKE_SOURCE_DIR}/platform/report/samples\"")
