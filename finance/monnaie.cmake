# The wallet data module the start-up creates (core).
target_sources(finance_core PRIVATE cdm_monnaie.cpp)
