# The accounting accounts: their rules (core) and the accounts window, with
# the registration of the finance windows (ui).
target_sources(finance_core PRIVATE compte.cpp)
target_sources(finance_ui PRIVATE compte_form.cpp fenetres_finance.cpp)
target_link_libraries(finance_ui PUBLIC app_data_ui app_data_core)

varnoke_test(finance_compte_tests core
  SOURCES compte_test.cpp
  LIBS finance_core)

varnoke_test(finance_compte_form_tests ui
  SOURCES compte_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)
