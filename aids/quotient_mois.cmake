# The monthly family-quotient procedure and the family-quotient reports'
# rows (services: above the balances engine, the movements' rules and the
# backup service), tested headless.
target_sources(aids_services PRIVATE quotient/quotient_mois.cpp quotient/etats_quotient.cpp quotient/tranches_quotient.cpp)
target_link_libraries(aids_services PUBLIC admin_core aids_core)

varnoke_test(aids_quotient_mois_tests core
  SOURCES quotient/quotient_mois_test.cpp quotient/etats_quotient_test.cpp
          ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)

# The tranches form with the monthly frame, and the monthly amounts of the
# individual's file (ui).
target_sources(aids_ui PRIVATE quotient/quotient_familiale_form.cpp quotient/qf_mois_individu_frame.cpp)
# The family-quotient report forms on the report forms' base (ui).
varnoke_ui_library(aids_etats_ui SOURCES quotient/etats_quotient_forms.cpp
  LIBS aids_services reports_ui app_core foundation_ui)

varnoke_test(aids_quotient_mois_ui_tests ui
  SOURCES quotient/quotient_mois_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS aids_etats_ui aids_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(aids_quotient_mois_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_AIDS_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/quotient/testdata"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
