# The touch panels' settings, properties and command queue, the payment
# kiosks' records and prohibitions, the readers' states and the scanning
# stations (core), and their windows (ui).
target_sources(terminals_core PRIVATE touch_panels.cpp bornes.cpp etats_lecteurs.cpp)

varnoke_test(terminals_touch_panels_tests core
  SOURCES touch_panels_test.cpp bornes_test.cpp etats_lecteurs_test.cpp
  LIBS terminals_core)

target_sources(terminals_ui PRIVATE touch_panel_form.cpp touch_panel_list_form.cpp
  touch_panel_commandes_form.cpp telecollecte_log_form.cpp borne_interdit_form.cpp lecteur_etat_form.cpp
  scanning_control_form.cpp colonnes_grille.cpp)
target_link_libraries(terminals_ui PUBLIC terminals_photos_core admin_ui Qt6::PrintSupport)

varnoke_test(terminals_touch_panels_ui_tests ui
  SOURCES touch_panels_forms_test.cpp bornes_forms_test.cpp etats_lecteurs_forms_test.cpp
          ${VARNOKE_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS terminals_ui Qt6::Test)
