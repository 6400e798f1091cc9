# The GEP import: the country codes (core), the run over the dBase export
# (services), its window (ui).
target_sources(exchange_core PRIVATE nationalites_gep.cpp)
target_sources(exchange_services PRIVATE import_gep.cpp)
target_link_libraries(exchange_services PUBLIC foundation_formats_core)
varnoke_test(exchange_gep_import_tests core
  SOURCES import_gep_test.cpp
  LIBS exchange_services)
target_sources(exchange_ui PRIVATE import_gep_form.cpp)
varnoke_test(exchange_gep_form_tests ui
  SOURCES import_gep_form_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_gep_form_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
