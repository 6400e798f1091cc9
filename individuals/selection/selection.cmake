# The main selection frame's rules (core): lists, picked individuals, free
# clause, the condition, the criteria texts, a stored condition read back.
target_sources(individuals_core PRIVATE selection_individus.cpp selection_simple.cpp)

varnoke_test(individuals_selection_tests core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp selection_individus_test.cpp selection_simple_test.cpp
  LIBS individuals_core)
