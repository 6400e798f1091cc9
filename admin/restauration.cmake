# The restore window as the database chooser drives it: its interface and the
# restored database's name (core), the window and its factory (ui).
target_sources(admin_core PRIVATE restauration.cpp)
target_sources(admin_ui PRIVATE restauration_form.cpp)

varnoke_test(admin_restauration_tests core
  SOURCES restauration_test.cpp
  LIBS admin_core)

varnoke_test(admin_restauration_ui_tests ui
  SOURCES restauration_form_test.cpp
  LIBS admin_ui Qt6::Test)
