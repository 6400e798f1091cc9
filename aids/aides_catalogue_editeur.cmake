# The aid catalogue's editor "Aides" (TFAide): its rules in the aids'
# services (the reference check of a deletion comes from admin_core),
# tested headless; the window with the other aid windows, registered with
# the aids' windows over a selection.
target_sources(aids_services PRIVATE aides_catalogue_editeur.cpp)
target_link_libraries(aids_services PUBLIC admin_core)
target_sources(aids_ui PRIVATE aide_form.cpp)
target_link_libraries(aids_lots_ui PUBLIC aids_ui)

varnoke_test(aids_catalogue_editeur_tests core
  SOURCES aides_catalogue_editeur_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)

varnoke_test(aids_aide_form_tests ui
  SOURCES aide_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS aids_ui app_ui app_data_core Qt6::Test)
target_compile_definitions(aids_aide_form_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
