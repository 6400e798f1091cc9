# The report data modules the start-up creates (core).
target_sources(reports_core PRIVATE dm.cpp)

varnoke_test(reports_dm_tests core
  SOURCES dm_test.cpp
  LIBS reports_core)

# The report templates folder.
target_sources(reports_core PRIVATE repertoire_etats.cpp)

# The painted preview the receipt and the account-access report still use.
target_sources(reports_ui PRIVATE model_etat_form.cpp)

# The report data module on the school (with its third establishment).
varnoke_test(reports_dm_school_tests core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp dm_school_test.cpp
  LIBS reports_core app_data_core)
