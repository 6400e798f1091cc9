# The database chooser: its rules (core).
target_sources(app_core PRIVATE db_chooser_rules.cpp)

varnoke_test(app_session_db_chooser_tests core
  SOURCES db_chooser_rules_test.cpp
  LIBS app_core)
