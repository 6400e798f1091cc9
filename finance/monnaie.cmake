# The wallet data module the start-up creates (core).
target_sources(finance_core PRIVATE cdm_monnaie.cpp)

varnoke_test(finance_monnaie_tests core
  SOURCES cdm_monnaie_test.cpp soldes_test.cpp
  LIBS finance_core)

# Stand-ins of the wallet objects, the balances engine, the serial cheque
# reader and the pre-receipts until the finance core brings them.
target_sources(finance_core PRIVATE porte_monnaie.cpp calcul_soldes.cpp)
