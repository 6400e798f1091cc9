# The main selection frame's rules (core): lists, picked individuals, free
# clause, the condition, the criteria texts, a stored condition read back.
target_sources(individuals_core PRIVATE selection_individus.cpp selection_simple.cpp)

varnoke_test(individuals_selection_tests core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp selection_individus_test.cpp selection_simple_test.cpp
  LIBS individuals_core)

# The frames and their windows (ui).
target_sources(individuals_ui PRIVATE selection_frames.cpp)

varnoke_test(individuals_selection_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../../foundation/ui/modal_script.cpp selection_frames_test.cpp
  LIBS individuals_ui Qt6::Test)
