# The services in use and the prestations editor. The prestation's rules
# (the checks, the saving and the deletion, each one transaction) are core
# and tested without a screen.
target_sources(access_core PRIVATE gestion_prestation.cpp)

varnoke_test(access_prestations_tests core
  SOURCES gestion_prestation_test.cpp
  LIBS access_core)

# Their windows sit above the terminals' windows: the prestation editor
# embeds the cafeteria's price list (TCafeteriaFrame).
varnoke_ui_library(access_prestations_ui SOURCES gestion_service_form.cpp gestion_prestation_form.cpp
  fenetres_prestations.cpp
  LIBS access_ui terminals_ui app_data_ui finance_core)

varnoke_test(access_prestations_ui_tests ui
  SOURCES gestion_prestations_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
    ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS access_prestations_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(access_prestations_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
