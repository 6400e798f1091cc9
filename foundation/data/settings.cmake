# Workstation settings, logs and the Firebird catalogue helpers (core).
target_sources(foundation_core PRIVATE
  zyl_tools.cpp workstation_paths.cpp
  varnoke_ini.cpp varnoke_ini_keys.cpp varnoke_ini_connection.cpp varnoke_ini_paths.cpp
  varnoke_ini_database.cpp varnoke_ini_copies.cpp reglages_lisibles.cpp
  logger.cpp logger_table.cpp qx_text_file.cpp qx_list_components.cpp interbase_utils.cpp)

varnoke_test(foundation_settings_tests core
  SOURCES varnoke_ini_test.cpp varnoke_ini_database_test.cpp interbase_utils_test.cpp logger_test.cpp
          server_accounts_test.cpp test_firebird_server.cpp copy_to_database_test.cpp
  LIBS foundation_core)

# The device of a numbered serial port.
target_sources(foundation_core PRIVATE port_serie.cpp)
varnoke_test(foundation_port_serie_tests core
  SOURCES port_serie_test.cpp
  LIBS foundation_core)
