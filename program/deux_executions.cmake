# Every import, export and batch run of the registry run twice in one window
# and once in each of two fresh windows, on two copies of the school: the
# same rows, files and second report; the registry's run windows are the
# ones run there or excluded with their reason (the program started in a
# process of its own to read the registry).
varnoke_test(app_deux_executions_tests ui
  SOURCES deux_executions_test.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement foundation_modal_script Qt6::PrintSupport Qt6::Test
  ISOLATED "RunsDuRegistreTest.EveryRunWindowOfTheRegistryIsRunTwiceOrExcludedWithItsReason")
