# The main window, its open-window registry and the openers (ui).
target_sources(app_ui PRIVATE gestion_form.cpp window_classes.cpp client_main.cpp favoris.cpp)

varnoke_test(app_main_window_tests ui
  SOURCES gestion_form_test.cpp client_main_test.cpp favoris_test.cpp
  LIBS app_ui Qt6::Test)

# The menus as data and the rules that show or hide them (no widgets).
varnoke_test(app_menu_tests core
  SOURCES menu_rules_test.cpp
  LIBS app_core)
