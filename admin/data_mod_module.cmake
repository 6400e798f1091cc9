# The module-options data module the start-up creates first (core).
target_sources(admin_core PRIVATE data_mod_module.cpp)
