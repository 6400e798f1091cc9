# The search state and its rules (core): filters, name, badge, reader and
# mail searches, validation, the side list.
target_sources(individuals_core PRIVATE recherche_individu.cpp)
target_link_libraries(individuals_core PUBLIC app_data_core terminals_core)

varnoke_test(individuals_recherche_tests core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp recherche_individu_test.cpp
  LIBS individuals_core)

# The two dialogs and the entry routines (ui).
target_sources(individuals_ui PRIVATE recherche_forms.cpp)

varnoke_test(individuals_recherche_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../../foundation/ui/modal_script.cpp recherche_forms_test.cpp
  LIBS individuals_ui Qt6::Test)
