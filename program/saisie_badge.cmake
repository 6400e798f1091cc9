# The keyboard-wedge badge buffer (no widgets): the main window's inputs feed it.
varnoke_core_library(app_saisie_badge_core SOURCES saisie_badge.cpp LIBS app_core access_core)

varnoke_test(app_saisie_badge_tests core
  SOURCES saisie_badge_test.cpp
  LIBS app_saisie_badge_core terminals_core)
