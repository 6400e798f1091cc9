# The access result codes and the passage description texts that the lists
# of every subsystem show.
target_sources(access_core PRIVATE code_refus.cpp passage_libelle.cpp)

varnoke_test(access_conventions_tests core
  SOURCES code_refus_test.cpp passage_libelle_test.cpp
  LIBS access_core)
