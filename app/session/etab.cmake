# Establishment selection: the selection and its conditions (core), the
# settings frame (ui).
target_sources(app_core PRIVATE etab_selected.cpp)
target_sources(app_ui PRIVATE etab_frame.cpp)

varnoke_test(app_session_etab_tests core
  SOURCES etab_selected_test.cpp
  LIBS app_core)

varnoke_test(app_session_etab_ui_tests ui
  SOURCES etab_frame_test.cpp
  LIBS app_ui Qt6::Test)

include(db_chooser.cmake)
