# The passage reports: the passage list, the late tickets, the refusals, the
# consumption limits, the free meals, the monthly calendar and the
# disposable badges' passages. Their rules (core).
target_sources(reports_core PRIVATE attendance/etats_passages.cpp)
varnoke_test(reports_etats_passages_tests core
  SOURCES attendance/etats_passages_test.cpp
  LIBS reports_core)
