# The GEP import: the country codes (core), the run over the dBase export
# (services), its window (ui).
target_sources(exchange_core PRIVATE nationalites_gep.cpp)
target_sources(exchange_services PRIVATE import_gep.cpp)
target_link_libraries(exchange_services PUBLIC foundation_formats_core)
varnoke_test(exchange_gep_import_tests core
  SOURCES import_gep_test.cpp
  LIBS exchange_services)
