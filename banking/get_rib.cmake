# The bank identifier entry dialog, and the registry of the guardians list's
# second-debtor object (the object itself: prelevement.cmake).
target_sources(banking_core PRIVATE responsables_prelevement.cpp)
target_sources(banking_ui PRIVATE form_get_rib.cpp)

varnoke_test(banking_get_rib_ui_tests ui
  SOURCES form_get_rib_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_ui Qt6::Test)
