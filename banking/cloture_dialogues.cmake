# The closing dialogs: their decisions (core, tested with a fake engine),
# the attachments they name, and the two windows over the engine.
target_sources(banking_core PRIVATE deroulement_cloture.cpp connexions_cloture.cpp)
target_sources(banking_forms_ui PRIVATE cloture_forms.cpp)
target_link_libraries(banking_forms_ui PUBLIC admin_core)

varnoke_test(banking_deroulement_cloture_tests core
  SOURCES deroulement_cloture_test.cpp
  LIBS banking_core)

varnoke_test(banking_cloture_ui_tests ui
  SOURCES cloture_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_forms_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(banking_cloture_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The archive of a database on another computer's server (a test server of
# its own on loopback).
target_sources(banking_cloture_tests PRIVATE cloture_serveur_test.cpp)
target_link_libraries(banking_cloture_tests PRIVATE foundation_test_firebird_server)
