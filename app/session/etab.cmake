# Establishment selection: the selection and its conditions (core).
target_sources(app_session_core PRIVATE etab_selected.cpp)

varnoke_test(app_session_etab_tests core
  SOURCES etab_selected_test.cpp
  LIBS app_session_core)

include(db_chooser.cmake)
