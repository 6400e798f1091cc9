# The family-quotient settings and the scholarship module the start-up
# creates (core).
target_sources(aids_core PRIVATE quotient_familial_params.cpp bourse_dm.cpp)

varnoke_test(aids_quotient_familial_tests core
  SOURCES quotient_familial_params_test.cpp bourse_dm_test.cpp
  LIBS aids_core)
