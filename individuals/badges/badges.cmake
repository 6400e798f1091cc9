# The temporary badge settings and its list (core).
target_sources(individuals_core PRIVATE badge_tempo.cpp)

varnoke_test(individuals_badges_tests core
  SOURCES badge_tempo_test.cpp
  LIBS individuals_core)

# The temporary badge frame of the individual's file (ui).
target_sources(individuals_ui PRIVATE frame_badge_tempo.cpp)

varnoke_test(individuals_badges_ui_tests ui
  SOURCES frame_badge_tempo_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS individuals_ui Qt6::Test)
