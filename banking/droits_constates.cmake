# The receivables for the school accounting: the run, its rows, the
# validation and the reconstatation (services, on a balances engine of its
# own), tested on the school with the receivables pupils.
target_sources(banking_services PRIVATE droits_constates.cpp)
target_link_libraries(banking_services PUBLIC finance_core aids_core)

varnoke_test(banking_droits_constates_tests core
  SOURCES droits_constates_test.cpp
  LIBS banking_services finance_core aids_core)
