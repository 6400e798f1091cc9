# The receipts window and the pre-receipt windows (ui), and what the money-entry
# windows share (receipts, transfers, remittance orders of banking_ui).
target_sources(finance_ui PRIVATE pre_encaissement_form.cpp encaissement_form.cpp saisie_mouvement_form.cpp)
target_link_libraries(finance_ui PUBLIC finance_services banking_core)

varnoke_test(finance_pre_encaissement_form_tests ui
  SOURCES pre_encaissement_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)

# The receipt's rules, above the central modules.
target_sources(finance_services PRIVATE encaissement_controleur.cpp)

varnoke_test(finance_encaissement_tests core
  SOURCES encaissement_controleur_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

varnoke_test(finance_encaissement_form_tests ui
  SOURCES encaissement_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
    ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)
