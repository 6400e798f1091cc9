# The wallet data module the start-up creates (core).
target_sources(finance_core PRIVATE cdm_monnaie.cpp)

varnoke_test(finance_monnaie_tests core
  SOURCES cdm_monnaie_test.cpp soldes_test.cpp
  LIBS finance_core)

# The wallet objects and the small records they share.
target_sources(finance_core PRIVATE porte_monnaie.cpp trimestre_info.cpp reconstatation.cpp limite_conso.cpp
  param_finance.cpp)

varnoke_test(finance_porte_monnaie_tests core
  SOURCES porte_monnaie_test.cpp finance_records_test.cpp
  LIBS finance_core)

# The balances engine (TCalculSoldes): an individual's wallets of the
# quarter, the scholarship steps and their distribution over the wallets.
target_sources(finance_core PRIVATE calcul_soldes.cpp)

# The wallet module's loading: rows of the period, tariffs, regime periods.
target_sources(finance_core PRIVATE cdm_monnaie_chargement.cpp)
target_sources(finance_monnaie_tests PRIVATE cdm_monnaie_chargement_test.cpp)
# The wallet module's tariffs, accounts and combined wallet; a regime's
# tariff of a prestation is the access rules' TTarif.
target_sources(finance_core PRIVATE cdm_monnaie_tarifs.cpp cdm_monnaie_one_service.cpp)
target_link_libraries(finance_core PUBLIC access_core)

varnoke_test(finance_monnaie_tarifs_tests core
  SOURCES cdm_monnaie_tarifs_test.cpp
  LIBS finance_core)

# The balances engine over the school, with a recording scholarship module.
target_sources(finance_monnaie_tests PRIVATE calcul_soldes_test.cpp)
