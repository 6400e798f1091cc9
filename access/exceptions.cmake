# The exceptions that carry an access result code from a refusal to whoever
# stores or shows it.
target_sources(access_core PRIVATE acces_exception.cpp)

varnoke_test(access_exception_tests core
  SOURCES acces_exception_test.cpp
  LIBS access_core)
