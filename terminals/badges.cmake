# The badge kinds every passage list names.
target_sources(terminals_core PRIVATE type_badge.cpp)

varnoke_test(terminals_badges_tests core
  SOURCES type_badge_test.cpp
  LIBS terminals_core)
