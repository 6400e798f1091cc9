# The access decision engine, its checks and the meal reservations: over the
# rules (access_core), the tariffs and balances (finance_core) and the badge
# numbers (terminals_core).
varnoke_core_library(access_decision_core
  SOURCES decision_sql.cpp cache_decision.cpp allow_acces.cpp allow_acces_controles.cpp reservation.cpp allow_acces_finance.cpp
    passage_enregistrement.cpp
  LIBS access_core finance_core terminals_core)

# The two lock-wait cases (each waits out whole lock times, shortened to 2 s
# on the test's connection) run in processes of their own, beside the two
# shards of the others.
varnoke_test(access_decision_tests core
  SOURCES allow_acces_test.cpp reservation_test.cpp decision_requetes_test.cpp allow_acces_finance_test.cpp
    passage_enregistrement_test.cpp
  LIBS access_decision_core
  SHARDS 2
  ISOLATED "Jalon/VerrouTenuTest.TheDecisionTriesAgainThenRefusesWithoutWriting/released_during_the_second_try"
           "Jalon/VerrouTenuTest.TheDecisionTriesAgainThenRefusesWithoutWriting/held_past_both_tries")

# The decision's datasets and the balances engine's modules on one connection.
varnoke_test(access_decision_connexion_tests core
  SOURCES decision_connexions_test.cpp
  LIBS access_decision_core)

# Eight workstations (varnoke_passages_tool) at once through a server of the
# test's own on loopback.
varnoke_test(access_decision_server_tests core
  SOURCES decision_serveur_test.cpp ${PROJECT_SOURCE_DIR}/foundation/data/test_firebird_server.cpp
  LIBS access_decision_core)
add_dependencies(access_decision_server_tests varnoke_passages_tool)
target_compile_definitions(access_decision_server_tests PRIVATE VARNOKE_PASSAGES_TOOL="$<TARGET_FILE:varnoke_passages_tool>")
