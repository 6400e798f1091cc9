# The records window: the record and SIECLE exports, the records import and
# the mails, logins, registrations and aids imports (services), the portal
# accounts of the guardians (services), their windows (ui); the references
# every import finds or makes, and the ids of a run (services).
target_sources(exchange_services PRIVATE fiches.cpp references_import.cpp responsables_web.cpp)
target_link_libraries(exchange_services PUBLIC letters_core)
varnoke_test(exchange_fiches_tests core
  SOURCES fiches_test.cpp fiches_pannes_test.cpp responsables_web_test.cpp
  LIBS exchange_services)
# The import run in a process of its own, on a filesystem that fills.
add_dependencies(exchange_fiches_tests varnoke_fiches_tool)
target_compile_definitions(exchange_fiches_tests PRIVATE VARNOKE_FICHES_TOOL="$<TARGET_FILE:varnoke_fiches_tool>")
target_sources(exchange_ui PRIVATE fiches_forms.cpp)
varnoke_test(exchange_fiches_ui_tests ui
  SOURCES fiches_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_fiches_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
