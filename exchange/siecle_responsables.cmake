# The guardians and bank details of the SIECLE pupil import, and the run
# around it (wallets, direct-debit flags, family-quotient default).
target_sources(exchange_services PRIVATE responsables_siecle.cpp)
varnoke_test(exchange_siecle_responsables_tests core
  SOURCES responsables_siecle_test.cpp
  LIBS exchange_services)
target_sources(exchange_services PRIVATE execution_siecle.cpp)
varnoke_test(exchange_siecle_execution_tests core
  SOURCES execution_siecle_test.cpp
  LIBS exchange_services)
target_sources(exchange_services PRIVATE assistant_siecle.cpp)
target_sources(exchange_ui PRIVATE assistant_import_form.cpp import_sconet_form.cpp)
varnoke_test(exchange_siecle_assistant_tests ui
  SOURCES import_sconet_form_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_siecle_assistant_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
