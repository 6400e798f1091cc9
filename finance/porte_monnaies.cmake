# The batch wallets of the balance reports and the next quarter's wallets.
target_sources(finance_core PRIVATE porte_monnaies_indiv.cpp porte_monnaies_suivant.cpp)

varnoke_test(finance_porte_monnaies_tests core
  SOURCES porte_monnaies_indiv_test.cpp porte_monnaies_suivant_test.cpp
  LIBS finance_core)
