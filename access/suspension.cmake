# The suspension test of the access decision, which the individual's file
# calls without an engine.
target_sources(access_core PRIVATE custom_allow_acces.cpp)

varnoke_test(access_suspension_tests core
  SOURCES custom_allow_acces_test.cpp
  LIBS access_core)
