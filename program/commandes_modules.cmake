# The menu commands that work on the program's modules (restore of a
# deleted individual, the test deletion, the photo size, receipts locked
# before a date, server accounts), and their scenarios on the school (ui).
varnoke_ui_library(app_commandes_modules_ui SOURCES commandes_modules.cpp
  LIBS app_commandes_ui app_entrees_ui app_data_ui app_data_core individuals_ui aids_core foundation_ui)

varnoke_test(app_commandes_modules_tests ui
  SOURCES commandes_modules_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_commandes_modules_ui Qt6::Test)
