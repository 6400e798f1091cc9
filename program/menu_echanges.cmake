# The exchanges' menu entries opening their real windows.
varnoke_test(app_menu_echanges_tests ui
  SOURCES menu_echanges_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_commandes_ui exchange_ui Qt6::Test)
