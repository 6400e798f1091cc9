# The copy of a guardian's details to another guardian (core).
target_sources(individuals_core PRIVATE copie_responsable.cpp)

varnoke_test(individuals_responsables_tests core
  SOURCES copie_responsable_test.cpp
  LIBS individuals_core)
