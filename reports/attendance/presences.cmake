# The attendance lists and summaries: their rules (core, over the family
# quotient's bracket queries), the regularisation of unused reservations
# (services, over the balances engine) and their forms (reports_forms_ui).
target_sources(reports_core PRIVATE attendance/presences.cpp)
target_link_libraries(reports_core PUBLIC aids_core)
target_sources(reports_services PRIVATE attendance/regularisation_resa.cpp)

# Their rows added to the tests' school (platform/testing/school_presences.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_presences.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_presences.sql COPYONLY)

varnoke_test(reports_presences_tests core
  SOURCES attendance/presences_test.cpp attendance/regularisation_resa_test.cpp
  LIBS reports_services)
