# The rules every writer of a movement keeps and the pre-receipts (core).
target_sources(finance_core PRIVATE mouvements.cpp pre_encaissement_dm.cpp)

# The finance rules that need the central data modules (the history copies
# and service labels of app/data): a core library above app_data_core, which
# itself links finance_core.
varnoke_core_library(finance_services SOURCES validation_mouvement.cpp paiement_carte_attente.cpp LIBS finance_core app_data_core)

varnoke_test(finance_mouvements_tests core
  SOURCES mouvements_test.cpp validation_mouvement_test.cpp pre_encaissement_dm_test.cpp
          ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

# The lines of an individual's movement history (services: the labels of
# the first central module).
target_sources(finance_services PRIVATE historique_mouvement.cpp)
varnoke_test(finance_historique_mouvement_tests core
  SOURCES historique_mouvement_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

# The movement history frame and the opening and deletion of a movement in
# the window of its kind (ui, through the window registry).
target_sources(finance_ui PRIVATE historique_mouvement_frame.cpp ouvrir_mouvement.cpp)
target_link_libraries(finance_ui PUBLIC finance_services app_data_ui)

varnoke_test(finance_historique_mouvement_frame_tests ui
  SOURCES historique_mouvement_frame_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS finance_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)

# The movement search and the remittance order's display (ui).
target_sources(finance_ui PRIVATE search_finances_form.cpp remise_ordre_show.cpp)

varnoke_test(finance_search_finances_tests ui
  SOURCES search_finances_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)
