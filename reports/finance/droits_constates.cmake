# The receivables statement per workstation and the reconstated records:
# their rules (reports_services) and the tests' school
# (platform/testing/school_droits_constates.h).
target_sources(reports_services PRIVATE finance/droits_constates_zyl.cpp)
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_droits_constates.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_droits_constates.sql COPYONLY)
varnoke_test(reports_droits_constates_tests core
  SOURCES finance/droits_constates_zyl_test.cpp
  LIBS reports_services)

# The scholarship lists and the family-quotient reports: their rules.
target_sources(reports_services PRIVATE finance/bourses_quotient_etats.cpp)
target_sources(reports_droits_constates_tests PRIVATE finance/bourses_quotient_etats_test.cpp)

