# The server data module: the program's connection to the main database, its
# providers, identifiers and named locks, and the second connection of the
# database tools.
target_sources(foundation_core PRIVATE
  identifiers.cpp named_lock.cpp server_providers.cpp server_rdm.cpp dbexpress_connection.cpp sans_triggers.cpp)

# A private Firebird server on loopback for the tests of a server
# workstation, compiled once for every test program that lists it.
varnoke_test_support_library(foundation_test_firebird_server SOURCES test_firebird_server.cpp LIBS foundation_core)

varnoke_test(foundation_server_tests core
  SOURCES identifiers_test.cpp named_lock_test.cpp named_lock_server_test.cpp server_rdm_test.cpp server_reconnect_test.cpp
          params_table_server_test.cpp test_firebird_server.cpp
  LIBS foundation_core)
# The lock tool is the second workstation of the server tests.
add_dependencies(foundation_server_tests varnoke_lock_tool)
target_compile_definitions(foundation_server_tests PRIVATE VARNOKE_LOCK_TOOL="$<TARGET_FILE:varnoke_lock_tool>")
# The params tool is the second workstation writing PARAMS.
add_dependencies(foundation_server_tests varnoke_params_tool)
target_compile_definitions(foundation_server_tests PRIVATE VARNOKE_PARAMS_TOOL="$<TARGET_FILE:varnoke_params_tool>")

# The reconnection test once more under AddressSanitizer: a published
# connection that points into freed memory is caught by the allocator, not
# only by the owner checks. Only this program is instrumented.
include(CheckLinkerFlag)
check_linker_flag(CXX -fsanitize=address VARNOKE_HAVE_ASAN)
if(VARNOKE_HAVE_ASAN)
  # OWN_PCH: the shared precompiled header was built without the sanitizer.
  varnoke_test(foundation_connection_asan_tests core OWN_PCH SOURCES server_reconnect_test.cpp LIBS foundation_core)
  target_compile_options(foundation_connection_asan_tests PRIVATE -fsanitize=address -fno-omit-frame-pointer)
  target_link_options(foundation_connection_asan_tests PRIVATE -fsanitize=address)
  # The Firebird client keeps a few blocks of its big-number library from
  # its first attachment to the end (not ours): left out of the leak report.
  set_property(TEST foundation_connection_asan_tests/0 APPEND PROPERTY ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_firebird.supp")
endif()
