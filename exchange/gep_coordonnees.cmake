# The GEP import's guardians, bank data and scholarship rows: the bank
# domiciliation normaliser (core) and the run's steps over F_ERE and F_RCB
# (services).
target_sources(exchange_core PRIVATE normaliseur_domiciliation.cpp)
varnoke_test(exchange_normaliseur_domiciliation_tests core
  SOURCES normaliseur_domiciliation_test.cpp
  LIBS exchange_core)
target_sources(exchange_services PRIVATE import_gep_coordonnees.cpp)
varnoke_test(exchange_gep_coordonnees_tests core
  SOURCES import_gep_coordonnees_test.cpp
  LIBS exchange_services)
