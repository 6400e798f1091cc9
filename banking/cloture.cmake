# The closing engine: the quarterly and annual closings over the balances
# engine, the central modules and the backup copy (services).
target_sources(banking_services PRIVATE cloture.cpp cloture_annuelle.cpp)
target_link_libraries(banking_services PUBLIC admin_core aids_core access_core)

# The slowest program of the suite: its cases split between three processes.
varnoke_test(banking_cloture_tests core
  SOURCES cloture_test.cpp cloture_annuelle_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS banking_services app_data_core admin_core reports_core aids_core
  SHARDS 3)
