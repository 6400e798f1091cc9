# The keyboard-wedge badge buffer (no widgets): the main window feeds it.
target_sources(app_core PRIVATE saisie_badge.cpp)
target_link_libraries(app_core PUBLIC access_core)

varnoke_test(app_saisie_badge_tests core
  SOURCES saisie_badge_test.cpp
  LIBS app_core terminals_core)
