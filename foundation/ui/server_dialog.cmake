# The connection dialog "Paramètres base". Its rules (connection strings,
# "dbnames.txt") are core.
target_sources(foundation_core PRIVATE param_base_rules.cpp)
target_sources(foundation_ui PRIVATE param_base_form.cpp)

varnoke_test(foundation_server_ui_tests ui
  SOURCES param_base_form_test.cpp modal_script.cpp
  LIBS foundation_ui Qt6::Test)
