# The rules of the individual's file (core): its shape by context and
# rights, the checks, the new record, badges, wallet settings, the record
# lock and the validation in one transaction.
target_sources(individuals_core PRIVATE fiche_plan.cpp fiche_individu.cpp)
target_link_libraries(individuals_core PUBLIC finance_core terminals_core)

varnoke_test(individuals_fiche_tests core
  SOURCES fiche_plan_test.cpp fiche_individu_test.cpp
  LIBS individuals_core)

