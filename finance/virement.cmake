# Transfers between wallets: the debit lines and the transfer's rules
# (services: the central modules), the window (ui).
target_sources(finance_services PRIVATE virement_prelevements.cpp virement_controleur.cpp)
target_sources(finance_ui PRIVATE virement_form.cpp)

varnoke_test(finance_virement_tests core
  SOURCES virement_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

varnoke_test(finance_virement_form_tests ui
  SOURCES virement_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)
