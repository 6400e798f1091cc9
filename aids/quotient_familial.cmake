# The family-quotient settings and the scholarship module the start-up
# creates (core).
target_sources(aids_core PRIVATE quotient_familial_params.cpp bourse_dm.cpp)
