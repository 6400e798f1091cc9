# The access calendars, the lateness list (core) and the weekly passage
# counts, which ask the decision engine and so sit above it.
target_sources(access_core PRIVATE calendrier_acces.cpp calendrier_grille.cpp retards.cpp)
varnoke_core_library(access_passages_core SOURCES pass_semaine.cpp LIBS access_decision_core)

varnoke_test(access_calendriers_tests core
  SOURCES calendrier_acces_test.cpp calendrier_grille_test.cpp retards_test.cpp pass_semaine_test.cpp
  LIBS access_core access_passages_core)

# The frames of the individual's file and the calendar options.
target_sources(access_ui PRIVATE calendrier_frame.cpp calendrier_options_dialog.cpp calendrier_passages_frame.cpp
  retard_frame.cpp)
target_link_libraries(access_ui PUBLIC access_passages_core app_ui)

varnoke_test(access_calendriers_ui_tests ui
  SOURCES calendrier_frame_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS access_ui Qt6::Test)
target_compile_definitions(access_calendriers_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
