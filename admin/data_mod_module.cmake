# The module-options data module the start-up creates first (core).
target_sources(admin_core PRIVATE data_mod_module.cpp)

varnoke_test(admin_data_mod_module_tests core
  SOURCES data_mod_module_test.cpp
  LIBS admin_core)
