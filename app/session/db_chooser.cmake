# The database chooser: its rules and what it does apart from its widgets
# (core), the window (ui), which offers the restore window that admin
# installs.
target_sources(app_core PRIVATE db_chooser_rules.cpp db_chooser.cpp)
target_sources(app_ui PRIVATE old_db_connect_list_form.cpp)

varnoke_test(app_session_db_chooser_tests core
  SOURCES db_chooser_rules_test.cpp db_chooser_test.cpp ${PROJECT_SOURCE_DIR}/foundation/data/test_firebird_server.cpp
  LIBS app_core)

varnoke_test(app_session_db_chooser_ui_tests ui
  SOURCES old_db_connect_list_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_ui admin_ui Qt6::Test)
