# The regime editor: the tariff rows and the editor's rules (core, tested
# without a screen), then the window, which also deletes the regime's
# individuals through the deletion module (above individuals_core).
target_sources(access_core PRIVATE tarif_grille.cpp gestion_regime_regles.cpp gestion_regime_lectures.cpp)

varnoke_test(access_regime_tests core
  SOURCES tarif_grille_test.cpp gestion_regime_regles_test.cpp
  LIBS access_core)

varnoke_ui_library(access_regime_ui SOURCES gestion_regime_form.cpp
  LIBS access_ui finance_ui individuals_core app_data_ui foundation_ui)

varnoke_test(access_regime_ui_tests ui
  SOURCES gestion_regime_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS access_regime_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(access_regime_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
