# Cheques read by a reader: their identity in the receipts and the test that
# one was already cashed.
target_sources(finance_core PRIVATE cheque.cpp)

varnoke_test(finance_cheque_tests core
  SOURCES cheque_test.cpp
  LIBS finance_core)
