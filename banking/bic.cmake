# The BIC table and its lookups (core); the SEPA direct-debit update.
target_sources(banking_core PRIVATE bic_data_module.cpp prelevements_sepa.cpp)

varnoke_test(banking_bic_tests core
  SOURCES bic_data_module_test.cpp
  LIBS banking_core)
