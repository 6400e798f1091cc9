# Hand corrections of wallets and their report: the rules (core), the
# correction window and the report's criteria (ui).
target_sources(finance_core PRIVATE modif_porte_monnaies.cpp acces_comptes.cpp)
target_sources(finance_ui PRIVATE frame_pm.cpp modif_porte_monnaies_form.cpp etat_acces_compte_form.cpp)

varnoke_test(finance_corrections_tests core
  SOURCES modif_porte_monnaies_test.cpp
  LIBS finance_core)

varnoke_test(finance_corrections_ui_tests ui
  SOURCES modif_porte_monnaies_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(finance_corrections_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
