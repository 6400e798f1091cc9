# The monthly family-quotient procedure and the family-quotient reports'
# rows (services: above the balances engine, the movements' rules and the
# backup service), tested headless.
target_sources(aids_services PRIVATE quotient/quotient_mois.cpp quotient/etats_quotient.cpp quotient/tranches_quotient.cpp)
target_link_libraries(aids_services PUBLIC admin_core aids_core)

varnoke_test(aids_quotient_mois_tests core
  SOURCES quotient/quotient_mois_test.cpp quotient/etats_quotient_test.cpp
          ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)
