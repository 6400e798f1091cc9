# The general balances report ("Soldes"): its lines on an engine of their
# own (reports_services, no widgets) and its form (reports_forms_ui).
if(NOT TARGET reports_services)
  varnoke_core_library(reports_services SOURCES LIBS reports_core finance_core)
endif()
target_sources(reports_services PRIVATE finance/soldes_generaux.cpp)

# The balances reports' rows added to the tests' school (platform/testing/school_balances_etats.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_soldes.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_soldes.sql COPYONLY)

varnoke_test(reports_soldes_generaux_tests core
  SOURCES finance/soldes_generaux_test.cpp
  LIBS reports_services)

target_sources(reports_services PRIVATE attendance/situation_fiche.cpp)
target_sources(reports_soldes_generaux_tests PRIVATE attendance/situation_fiche_test.cpp)
