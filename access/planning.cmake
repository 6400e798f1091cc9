# The weekly access plans' rules over the central modules (the rule record,
# the lists' queries, the slot dialog's checks, the plan model), tested
# without a screen; their frames and dialogs go into access_ui.
varnoke_core_library(access_planning_core SOURCES details_acces.cpp planning_acces.cpp
  LIBS access_core app_data_core reports_core)

varnoke_test(access_planning_tests core
  SOURCES planning_acces_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS access_planning_core app_data_core admin_core reports_core aids_core)
# The plans' frames, the slot dialog, the access lists and the prestation chooser.
target_sources(access_ui PRIVATE details_acces_dialog.cpp planning_acces_frame.cpp acces_frame.cpp
  planning_acces_individu_frame.cpp)
target_link_libraries(access_ui PUBLIC access_planning_core app_data_core finance_core)

varnoke_test(access_planning_ui_tests ui
  SOURCES planning_acces_frame_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS access_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(access_planning_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
