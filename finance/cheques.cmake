# Cheques read by a reader: their identity in the receipts and the test that
# one was already cashed; the readers the main window drives.
target_sources(finance_core PRIVATE cheque.cpp lecteur_cheque_visionx.cpp lecteur_cheque_magtek.cpp)
# The readers' dialogs.
varnoke_ui_library(finance_ui SOURCES lecteur_cheque_magtek_form.cpp LIBS finance_core foundation_ui)

varnoke_test(finance_cheque_tests core
  SOURCES cheque_test.cpp lecteur_cheque_test.cpp
  LIBS finance_core)
