# The product records of the central data module's finance services (core).
target_sources(finance_core PRIVATE produits.cpp)

varnoke_test(finance_produits_tests core
  SOURCES produits_test.cpp
  LIBS finance_core)
