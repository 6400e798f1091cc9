# Badge numbers: the parse of every badge text, the validation tables it
# consults and the scrambled card table.
target_sources(terminals_core PRIVATE badge.cpp valid_badge.cpp badge_cryptage.cpp)

varnoke_test(terminals_badge_numbers_tests core
  SOURCES badge_test.cpp badge_parse_test.cpp
  LIBS terminals_core)
