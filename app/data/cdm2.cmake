# The second central data module (TCDM2), its finance services and the
# finances selection.
target_sources(app_data_core PRIVATE cdm2.cpp cdm2_individu.cpp cdm2_finances.cpp finances_selection.cpp)
target_link_libraries(app_data_core PUBLIC access_core terminals_core)

varnoke_test(app_data_cdm2_tests core
  SOURCES cdm2_test.cpp cdm2_finances_test.cpp finances_selection_test.cpp cdm2_test_support.cpp
  LIBS app_data_core)
