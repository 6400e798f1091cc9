# The cafeteria and common-room reports and the access, presence and meal
# reports: their rules (core) and their forms (reports_forms_ui, registered
# by EnregistrerFenetresEtats).
target_sources(reports_core PRIVATE attendance/etats_cafeteria.cpp attendance/etats_acces.cpp)

# Their rows added to the tests' school (platform/testing/school_cafeteria_acces.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_cafeteria_acces.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_cafeteria_acces.sql COPYONLY)

varnoke_test(reports_cafeteria_acces_tests core
  SOURCES attendance/etats_cafeteria_test.cpp attendance/etats_acces_test.cpp
  LIBS reports_core)
