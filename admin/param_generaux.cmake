# The general parameters window: its stores and ordered save, the password
# rule, the year typing and the reservation planning (admin_services); the
# window, its pages, frames and dialogs (admin_ui).
target_sources(admin_services PRIVATE param_generaux_regles.cpp param_generaux_dm.cpp resa_jours.cpp)
target_sources(admin_ui PRIVATE param_dialogues.cpp resa_jours_form.cpp frame_echelons.cpp param_generaux_form.cpp)
target_link_libraries(admin_ui PUBLIC admin_services terminals_param_badges_ui app_ui)

varnoke_test(admin_param_generaux_tests core
  SOURCES param_generaux_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS admin_services app_data_core admin_core reports_core aids_core)

varnoke_test(admin_param_generaux_ui_tests ui
  SOURCES param_generaux_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS admin_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(admin_param_generaux_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
