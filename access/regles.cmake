# The access rules and tariffs as the decision reads them, the rule
# evaluation and the effective access of an individual.
target_sources(access_core PRIVATE rc_types.cpp acces_class.cpp regle_acces.cpp acces_individu.cpp)
# Rows read by column name from a dataset or a prepared statement alike.
target_sources(access_core PRIVATE ligne_lue.cpp)

varnoke_test(access_types_tests core
  SOURCES rc_types_test.cpp
  LIBS access_core)

varnoke_test(access_rules_tests core
  SOURCES acces_class_test.cpp acces_ok_test.cpp acces_individu_test.cpp
  LIBS access_core)
