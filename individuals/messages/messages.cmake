# The list of a selection, its filters, the messages written (core).
target_sources(individuals_core PRIVATE messages_individus.cpp)

varnoke_test(individuals_messages_tests core
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp messages_individus_test.cpp
  LIBS individuals_core)

# "Messages des individus", registered by class name (ui).
target_sources(individuals_ui PRIVATE messages_individus_form.cpp)

varnoke_test(individuals_messages_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp messages_individus_form_test.cpp
  LIBS individuals_ui Qt6::Test)
