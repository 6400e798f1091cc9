# The access decision engine, its checks and the meal reservations: over the
# rules (access_core), the tariffs and balances (finance_core) and the badge
# numbers (terminals_core).
varnoke_core_library(access_decision_core
  SOURCES decision_sql.cpp allow_acces.cpp allow_acces_controles.cpp reservation.cpp allow_acces_finance.cpp
    passage_enregistrement.cpp
  LIBS access_core finance_core terminals_core)

varnoke_test(access_decision_tests core
  SOURCES allow_acces_test.cpp reservation_test.cpp decision_requetes_test.cpp allow_acces_finance_test.cpp
    passage_enregistrement_test.cpp
  LIBS access_decision_core)

# The decision's datasets and the balances engine's modules on one connection.
varnoke_test(access_decision_connexion_tests core
  SOURCES decision_connexions_test.cpp
  LIBS access_decision_core)
