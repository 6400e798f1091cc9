# The parameters window.
target_sources(foundation_ui PRIVATE parameters_form.cpp)

varnoke_test(foundation_parameters_ui_tests ui
  SOURCES parameters_form_test.cpp modal_script.cpp
  LIBS foundation_ui Qt6::Test)
