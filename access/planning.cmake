# The weekly access plans' rules over the central modules (the rule record,
# the lists' queries, the slot dialog's checks, the plan model), tested
# without a screen; their frames and dialogs go into access_ui.
varnoke_core_library(access_planning_core SOURCES details_acces.cpp planning_acces.cpp
  LIBS access_core app_data_core reports_core)

varnoke_test(access_planning_tests core
  SOURCES planning_acces_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS access_planning_core app_data_core admin_core reports_core aids_core)
