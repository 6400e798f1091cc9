# The scholarship payment: the engine that pays one individual and the run
# over a selection (services, above the movements' rules), tested headless.
target_sources(aids_services PRIVATE paiement_bourse.cpp paiement_bourses_run.cpp)

varnoke_test(aids_paiement_bourses_tests core
  SOURCES paiement_bourse_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)

# "Paiement des bourses" over the selection frames (ui, with the aids'
# windows over a selection).
target_sources(aids_lots_ui PRIVATE paiement_bourses_form.cpp)
target_link_libraries(aids_lots_ui PUBLIC admin_core)
varnoke_test(aids_paiement_bourses_form_tests ui
  SOURCES paiement_bourses_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS aids_lots_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(aids_paiement_bourses_form_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The scholarship reports' figures (services: a balances engine of their own).
target_sources(aids_services PRIVATE etats_bourses.cpp)
varnoke_test(aids_etats_bourses_tests core
  SOURCES etats_bourses_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)

# "Liste générale des bourses" on the report forms' base (ui).
target_sources(aids_etats_ui PRIVATE etats_bourses_forms.cpp)
varnoke_test(aids_etats_bourses_forms_tests ui
  SOURCES etats_bourses_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_etats_ui aids_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(aids_etats_bourses_forms_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples"
  VARNOKE_AIDS_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")

# "Aides attribuées": the aids granted, their amounts and summaries
# (services: a balances engine of its own).
target_sources(aids_services PRIVATE etat_aides_attribuees.cpp)
varnoke_test(aids_etat_aides_attribuees_tests core
  SOURCES etat_aides_attribuees_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)

# "Aides attribuées" on the report forms' base (ui).
target_sources(aids_etats_ui PRIVATE etat_aides_attribuees_form.cpp)
varnoke_test(aids_etat_aides_attribuees_form_tests ui
  SOURCES etat_aides_attribuees_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_etats_ui aids_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(aids_etat_aides_attribuees_form_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
