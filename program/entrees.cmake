# What reaches the main window from outside: window messages, badge readers
# typing into it, cheque readers (ui); they open the receipts window.
varnoke_ui_library(app_entrees_ui SOURCES entrees_exterieures.cpp
  LIBS app_data_ui app_saisie_badge_core finance_ui terminals_core foundation_ui)

varnoke_test(app_entrees_tests ui
  SOURCES entrees_exterieures_test.cpp
  LIBS app_entrees_ui Qt6::Test)
