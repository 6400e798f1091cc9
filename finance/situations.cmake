# The wallet situations of the individual's file and of the money forms:
# their rules (services), then the frames that show them (ui).
target_sources(finance_services PRIVATE situation_resto_grille.cpp solde_affichage.cpp porte_monnaie_cafet_model.cpp
  limite_conso_affichage.cpp porte_monnaie_non_solder_model.cpp)
target_sources(finance_ui PRIVATE situation_resto_frame.cpp solde_frame.cpp porte_monnaie_cafet_frame.cpp
  limite_conso_frame.cpp porte_monnaie_non_solder_frame.cpp)

varnoke_test(finance_situations_tests core
  SOURCES situations_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

varnoke_test(finance_situations_ui_tests ui
  SOURCES situation_frames_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui app_data_core admin_core reports_core aids_core Qt6::Test)
