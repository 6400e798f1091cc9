# Login, profile rights, the password hash, the maintenance pass and the
# installation settings. Rules and SQL only (app_core).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)

target_sources(app_core PRIVATE password_hash.cpp dm_login.cpp installation_settings.cpp installation_command.cpp
  zyl_password.cpp mot_passe_memoire.cpp verification_zyl_password.cpp login_vrk.cpp login_gestion.cpp
  droits_tables.cpp)
target_link_libraries(app_core PUBLIC foundation_core PkgConfig::SODIUM)

varnoke_test(app_session_tests core
  SOURCES password_hash_test.cpp dm_login_test.cpp login_vrk_test.cpp login_gestion_test.cpp installation_settings_test.cpp installation_command_test.cpp zyl_password_test.cpp mot_passe_memoire_test.cpp
    droits_tables_test.cpp
  LIBS app_core)
target_compile_definitions(app_session_tests PRIVATE VARNOKE_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/db/schema")

# The password dialogs (ui).
target_sources(app_ui PRIVATE form_zyl_password.cpp form_pass.cpp login_form.cpp)

varnoke_test(app_session_ui_tests ui
  SOURCES form_zyl_password_test.cpp form_pass_test.cpp login_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_ui Qt6::Test)
