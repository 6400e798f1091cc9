# The actions of the individual's file besides editing: their rules (core),
# the window's handlers, keys and closing (ui).
target_sources(individuals_core PRIVATE fiche_actions.cpp)
target_link_libraries(individuals_core PUBLIC access_core letters_core)
target_sources(individuals_ui PRIVATE gestion_individu_actions.cpp)

varnoke_test(individuals_fiche_actions_tests core
  SOURCES fiche_actions_test.cpp
  LIBS individuals_core)

varnoke_test(individuals_fiche_actions_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../../foundation/ui/modal_script.cpp gestion_individu_actions_test.cpp
  LIBS individuals_ui Qt6::Test)

# The file prints its rich-text letters through the letters merge engine.
target_link_libraries(individuals_ui PUBLIC letters_ui)
# Its letter tests write Word templates (libzip).
target_link_libraries(individuals_fiche_actions_ui_tests PRIVATE PkgConfig::LIBZIP)
