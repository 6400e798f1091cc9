# The card-payment terminal on a serial line.
target_sources(finance_core PRIVATE carte_bancaire.cpp)
target_link_libraries(finance_core PUBLIC platform_serial)

varnoke_test(finance_carte_bancaire_tests core
  SOURCES carte_bancaire_test.cpp
  LIBS finance_core)

# The payment dialog.
target_sources(finance_ui PRIVATE carte_bancaire_form.cpp)
varnoke_test(finance_carte_bancaire_ui_tests ui
  SOURCES carte_bancaire_form_test.cpp lecteur_cheque_magtek_form_test.cpp
  LIBS finance_ui)
