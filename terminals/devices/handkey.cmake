# The biometric terminals' user database (MariaDB over ODBC, Qt SQL) and
# the hand-geometry readers, their templates, archive and scores (core).
target_sources(terminals_core PRIVATE morpho_mysql.cpp morpho_users.cpp handkey.cpp)
target_link_libraries(terminals_core PUBLIC Qt6::Sql)

varnoke_test(terminals_handkey_tests core
  SOURCES handkey_test.cpp
  LIBS terminals_core individuals_core)
target_compile_definitions(terminals_handkey_tests PRIVATE
  HANDKEY_SCHEMA="${VARNOKE_SOURCE_DIR}/db/schema/29_handkey.sql")

# The terminals' database tests start their own MariaDB server on loopback.
varnoke_test(terminals_morpho_tests core
  SOURCES morpho_mysql_test.cpp
  LIBS terminals_core Qt6::Network)

# Their windows (ui), registered by EnregistrerFenetresDevices.
target_sources(terminals_ui PRIVATE devices_grid.cpp morpho_form.cpp lecteur_handkey_form.cpp handkey_users_form.cpp
  handkey_score_form.cpp handkey_users_archive_form.cpp fenetres_devices.cpp)

varnoke_test(terminals_handkey_ui_tests ui
  SOURCES handkey_forms_test.cpp ${VARNOKE_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS terminals_ui Qt6::Test Qt6::Network)
