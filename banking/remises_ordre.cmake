# Remittance orders of an individual and collective ones, and the regime
# change inside a quarter (services), tested on the school.
target_sources(banking_services PRIVATE remise_ordre.cpp remise_ordre_collective.cpp reconstatation_edition.cpp)
target_link_libraries(banking_services PUBLIC access_core)

varnoke_test(banking_remises_ordre_tests core
  SOURCES remise_ordre_test.cpp reconstatation_edition_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS banking_services individuals_core app_data_core admin_core reports_core aids_core)

# The record form of the orders (below the individual's file, which opens it).
target_sources(banking_ui PRIVATE remise_ordre_form.cpp fenetres_remises_ordre.cpp)
target_link_libraries(banking_ui PUBLIC banking_services app_data_ui finance_ui)
target_sources(banking_ui PRIVATE reconstatation_form.cpp)
# The collective dialog over the selection frames.
target_sources(banking_forms_ui PRIVATE remise_ordre_collective_form.cpp)

varnoke_test(banking_remises_ordre_ui_tests ui
  SOURCES remises_ordre_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_forms_ui banking_ui app_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(banking_remises_ordre_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
