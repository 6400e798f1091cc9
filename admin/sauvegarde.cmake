# The backup and restore runs (core: archives, the server's services, the
# questions) and their windows: the backup, the restore and the
# re-indexing dialogs (ui).
target_sources(admin_core PRIVATE archives_sauvegarde.cpp sauvegarde.cpp)
target_link_libraries(admin_core PUBLIC foundation_formats_core db_schema)
target_sources(admin_ui PRIVATE sauvegarde_forms.cpp sauvegarde_form.h save_restore_form.h)
target_link_libraries(admin_ui PUBLIC letters_core reports_core individuals_core)

# Two shards: its cases each back up and restore a database (four minutes in all).
varnoke_test(admin_sauvegarde_tests core
  SOURCES sauvegarde_test.cpp ${PROJECT_SOURCE_DIR}/foundation/data/test_firebird_server.cpp
  LIBS admin_core
  SHARDS 2)

varnoke_test(admin_sauvegarde_ui_tests ui
  SOURCES sauvegarde_forms_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS admin_ui Qt6::Test)
target_compile_definitions(admin_sauvegarde_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
