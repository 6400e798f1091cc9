# The service choice combos (ui).
target_sources(access_ui PRIVATE services_combo.cpp)

varnoke_test(access_services_combo_tests ui
  SOURCES services_combo_test.cpp
  LIBS access_ui)
