# The values of a form's controls kept in the user's settings or a file,
# and the gauge step of long loops.
target_sources(foundation_ui PRIVATE control_values.cpp)

varnoke_test(foundation_control_values_tests ui
  SOURCES control_values_test.cpp
  LIBS foundation_ui)
