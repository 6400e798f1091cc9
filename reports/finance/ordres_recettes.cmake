# The revenue-order reports, the finance situation reports and the days by
# family-quotient bracket: their rules (reports_services: the brackets' names
# come from the aids), tested on the school with their pupils
# (platform/testing/school_ordres_recettes.h).
target_sources(reports_services PRIVATE finance/ordres_recettes_etats.cpp)
varnoke_test(reports_ordres_recettes_tests core
  SOURCES finance/ordres_recettes_etats_test.cpp
  LIBS reports_services)
