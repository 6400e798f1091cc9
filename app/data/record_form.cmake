# The base of record windows, their navigator and the list frame (ui).
varnoke_ui_library(app_data_ui SOURCES modele_form.cpp nav_frame.cpp list_frame.cpp
  LIBS app_ui platform_ui foundation_ui admin_core)

varnoke_test(app_record_form_tests ui
  SOURCES nav_frame_test.cpp modele_form_test.cpp list_frame_test.cpp
  LIBS app_data_ui Qt6::Test)
