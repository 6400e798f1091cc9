# The windows of the logins: the portal logins of individuals and the
# profile and login editor (ui). The portal window uses the individual
# selection dialog and the letters windows, so they make a library above
# app_ui.
varnoke_ui_library(app_logins_ui SOURCES session_form.cpp login_gestion_form.cpp frame_allows.cpp
  LIBS app_ui individuals_ui letters_ui foundation_ui)

varnoke_test(app_logins_ui_tests ui
  SOURCES session_form_test.cpp login_gestion_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_logins_ui Qt6::Test)
