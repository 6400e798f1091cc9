# The main window, its open-window registry and the openers (ui).
target_sources(app_ui PRIVATE gestion_form.cpp window_classes.cpp client_main.cpp favoris.cpp)

varnoke_test(app_main_window_tests ui
  SOURCES gestion_form_test.cpp client_main_test.cpp
  LIBS app_ui)

# The menus as data and the rules that show or hide them (no widgets).
varnoke_test(app_menu_tests core
  SOURCES menu_rules_test.cpp
  LIBS app_core)

# The menu commands: the window each opens through the window-class
# registry, and the commands that act themselves (ui).
varnoke_ui_library(app_commandes_ui SOURCES menu_commandes.cpp menu_commandes_data.cpp
  LIBS app_entrees_ui app_ui admin_ui aids_core foundation_ui)

varnoke_test(app_commandes_tests ui
  SOURCES menu_commandes_test.cpp favoris_test.cpp
  LIBS app_commandes_ui Qt6::Test)
target_compile_definitions(app_commandes_tests PRIVATE APP_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
