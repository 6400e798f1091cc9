# The menu commands: the window each opens through the window-class
# registry, and the commands that act themselves (ui).
varnoke_ui_library(app_commandes_ui SOURCES menu_commandes.cpp menu_commandes_data.cpp
  LIBS app_entrees_ui app_ui admin_ui aids_core exchange_core foundation_ui)

varnoke_test(app_commandes_tests ui
  SOURCES menu_commandes_test.cpp
  LIBS app_commandes_ui Qt6::Test)
target_compile_definitions(app_commandes_tests PRIVATE APP_TESTDATA="${PROJECT_SOURCE_DIR}/app/testdata")
# "Contrôle de scanning" shows the main window's one modeless window of the terminals.
target_link_libraries(app_commandes_ui PUBLIC terminals_ui)
# The choosers some commands ask first are driven by the tests' modal script.
target_sources(app_commandes_tests PRIVATE ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp)
# "Excell_to_csv" converts workbooks (foundation_formats_core); its test
# converts the two-sheet workbook of the formats' tests.
target_link_libraries(app_commandes_ui PUBLIC foundation_formats_core)
target_compile_definitions(app_commandes_tests PRIVATE
  VARNOKE_CLASSEURS_TESTDATA="${PROJECT_SOURCE_DIR}/foundation/common/testdata")
