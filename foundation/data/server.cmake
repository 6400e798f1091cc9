# The server data module: the program's connection to the main database, its
# providers, identifiers and named locks, and the second connection of the
# database tools.
target_sources(foundation_core PRIVATE
  identifiers.cpp named_lock.cpp server_providers.cpp server_rdm.cpp dbexpress_connection.cpp)

varnoke_test(foundation_server_tests core
  SOURCES identifiers_test.cpp named_lock_test.cpp named_lock_server_test.cpp server_rdm_test.cpp
          params_table_server_test.cpp test_firebird_server.cpp
  LIBS foundation_core)
# The lock tool is the second workstation of the server tests.
add_dependencies(foundation_server_tests varnoke_lock_tool)
target_compile_definitions(foundation_server_tests PRIVATE VARNOKE_LOCK_TOOL="$<TARGET_FILE:varnoke_lock_tool>")
# The params tool is the second workstation writing PARAMS.
add_dependencies(foundation_server_tests varnoke_params_tool)
target_compile_definitions(foundation_server_tests PRIVATE VARNOKE_PARAMS_TOOL="$<TARGET_FILE:varnoke_params_tool>")
