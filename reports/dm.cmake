# The report data modules the start-up creates (core).
target_sources(reports_core PRIVATE dm.cpp)

varnoke_test(reports_dm_tests core
  SOURCES dm_test.cpp
  LIBS reports_core)
