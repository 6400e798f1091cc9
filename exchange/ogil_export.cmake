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

# The window "Exportations OGIL" (ui).
target_sources(exchange_ui PRIVATE export_ogil_form.cpp)
varnoke_test(exchange_ogil_export_ui_tests ui
  SOURCES export_ogil_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS exchange_ui Qt6::Test Qt6::Network)
target_compile_definitions(exchange_ogil_export_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
