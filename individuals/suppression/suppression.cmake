# The backup into the SUP_ tables and the restore, over the restaurant
# balances of the engine, and the copy of an individual (core).
target_sources(individuals_core PRIVATE delete_individu.cpp soldes_resto.cpp copie_individu.cpp)

varnoke_test(individuals_suppression_tests core
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp delete_individu_test.cpp copie_individu_test.cpp
  LIBS individuals_core)

# The windows of the deletion module and the dialogs' registration (ui).
target_sources(individuals_ui PRIVATE fenetres_suppression.cpp)

varnoke_test(individuals_suppression_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
          fenetres_suppression_test.cpp
  LIBS individuals_ui Qt6::Test)
