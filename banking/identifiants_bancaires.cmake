# The BIC table editor, the RIB / IBAN conversions, the optical pen entry and
# the single-wallet finance frame: rules in banking_core, windows in banking_ui.
target_sources(banking_core PRIVATE conversion_rib_iban.cpp reconnaissance_rib.cpp affichage_one_service.cpp
  bic_code_banque.cpp)
target_sources(banking_ui PRIVATE bic_code_banque_form.cpp rib_to_iban_form.cpp frame_one_service_finance.cpp
  fenetres_banque.cpp)

varnoke_test(banking_identifiants_tests core
  SOURCES conversion_rib_iban_test.cpp reconnaissance_rib_test.cpp bic_code_banque_test.cpp
  LIBS banking_core)
varnoke_test(banking_identifiants_ui_tests ui
  SOURCES identifiants_ui_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_ui Qt6::Test)
# The window registrations reach the main window's class registry.
target_link_libraries(banking_ui PUBLIC app_ui)
