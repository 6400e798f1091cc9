# The OGIL export files (services, over the family-quotient module of aids)
# and their window (ui).
target_sources(exchange_services PRIVATE export_ogil.cpp)
target_link_libraries(exchange_services PUBLIC aids_core)
varnoke_test(exchange_ogil_export_tests core
  SOURCES export_ogil_test.cpp
  LIBS exchange_services Qt6::Network)

# Today's reservations export (core).
target_sources(exchange_core PRIVATE export_resa.cpp)
varnoke_test(exchange_export_resa_tests core
  SOURCES export_resa_test.cpp
  LIBS exchange_core)
