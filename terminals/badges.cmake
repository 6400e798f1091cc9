# The badge kinds every passage list names.
target_sources(terminals_core PRIVATE type_badge.cpp)

varnoke_test(terminals_badges_tests core
  SOURCES type_badge_test.cpp
  LIBS terminals_core)

# Optional terminal features told by their tables and settings.
target_sources(terminals_core PRIVATE terminal_tables.cpp)

varnoke_test(terminals_tables_tests core
  SOURCES terminal_tables_test.cpp
  LIBS terminals_core)
