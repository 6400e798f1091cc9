# The receipt lists: "Ventilations des encaissements" (and of the refunds),
# "Encaissements" (and "Prélèvements rejetés", "Reçus"), "Bilan
# encaissements". Their statements (reports_core) and their forms
# (reports_finance_ui, registered by EnregistrerFenetresEncaissements).
target_sources(reports_core PRIVATE finance/encaissements_listes.cpp)

# The lists' receipts added to the tests' school (platform/testing/school_encaissements.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_encaissements.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_encaissements.sql COPYONLY)

varnoke_test(reports_encaissements_tests core
  SOURCES finance/encaissements_listes_test.cpp
  LIBS reports_core)
