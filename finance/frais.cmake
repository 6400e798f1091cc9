# The products attached to a division, a regime or an individual: their
# rules (services), then the frames of the editors and of the file (ui).
target_sources(finance_services PRIVATE frais_grille.cpp frais_indiv.cpp)
target_sources(finance_ui PRIVATE frais_frame.cpp frais_indiv_frame.cpp situation_frais_frame.cpp aides_produits_fenetre.cpp)

varnoke_test(finance_frais_tests core
  SOURCES frais_grille_test.cpp frais_indiv_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

varnoke_test(finance_frais_ui_tests ui
  SOURCES frais_frame_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui app_data_core admin_core reports_core aids_core Qt6::Test)
