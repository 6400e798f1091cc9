# The bulk creation of records: badges, records and wallets (core).
target_sources(individuals_core PRIVATE creation_fiches.cpp)

varnoke_test(individuals_creation_tests core
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp creation_fiches_test.cpp
  LIBS individuals_core)

# The "Création fiches" dialog, registered by class name (ui).
target_sources(individuals_ui PRIVATE creation_fiches_form.cpp)
target_link_libraries(individuals_ui PUBLIC app_ui)

varnoke_test(individuals_creation_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
          creation_fiches_form_test.cpp
  LIBS individuals_ui Qt6::Test)
