# Shared constants, SQL helpers and the message entry points.
target_sources(foundation_core PRIVATE constants.cpp sql_helpers.cpp messages.cpp)

varnoke_test(foundation_constants_tests core
  SOURCES constants_test.cpp sql_helpers_test.cpp messages_test.cpp
  LIBS foundation_core)
