# The division list of report forms with the TEMPO rule: its rules (core)
# and its frame (ui).
target_sources(reports_core PRIVATE liste_divisions.cpp)
target_sources(reports_ui PRIVATE frame_list_box_division.cpp)

varnoke_test(reports_divisions_tests core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp liste_divisions_test.cpp
  LIBS app_data_core)

varnoke_test(reports_divisions_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp frame_list_box_division_test.cpp
  LIBS reports_ui app_data_core Qt6::Test)
