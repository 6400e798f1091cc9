# The report data modules the start-up creates (core).
target_sources(reports_core PRIVATE dm.cpp)
