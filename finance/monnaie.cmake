# The wallet data module the start-up creates (core).
target_sources(finance_core PRIVATE cdm_monnaie.cpp)

varnoke_test(finance_monnaie_tests core
  SOURCES cdm_monnaie_test.cpp
  LIBS finance_core)
