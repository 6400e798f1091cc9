# The windows of the logins: the profile and login editor (ui). The
# portal logins of individuals are individuals/logins.
varnoke_ui_library(app_logins_ui SOURCES login_gestion_form.cpp frame_allows.cpp
  LIBS app_ui foundation_ui)

varnoke_test(app_logins_ui_tests ui
  SOURCES login_gestion_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_logins_ui Qt6::Test)
