# The validated meal-ticket revenue orders: the per-individual computation,
# the numbering, the parent chain and the validation (services, on the
# balances engine), tested on the school with its revenue-order pupils.
target_sources(banking_services PRIVATE ordre_recettes_valider.cpp)
target_link_libraries(banking_services PUBLIC finance_core aids_core)

varnoke_test(banking_ordre_recettes_tests core
  SOURCES ordre_recettes_valider_test.cpp
  LIBS banking_services finance_core aids_core)
