# The backup and restore runs of the database server with the workstation's
# settings, and the restart of the client for a heavy task (core).
target_sources(admin_core PRIVATE save_restore.cpp lancer_vrk.cpp data_module_grant.cpp)

varnoke_test(admin_save_restore_tests core
  SOURCES save_restore_test.cpp lancer_vrk_test.cpp
  LIBS admin_core)
