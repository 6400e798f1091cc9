# The parameter tables PARAMETERS and PARAMS.
target_sources(foundation_core PRIVATE parameters.cpp params_table.cpp regles_arrondi.cpp reglage_iban.cpp
  pourcentages_hors_limites.cpp)

varnoke_test(foundation_parameters_tests core
  SOURCES parameters_test.cpp regles_arrondi_test.cpp
  LIBS foundation_core)
