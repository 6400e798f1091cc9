# Help pages: the HELP entries and how each request is shown (core). The
# browser window and the help buttons are in ../ui.
target_sources(foundation_core PRIVATE help.cpp data_mod_help.cpp)

varnoke_test(foundation_help_tests core
  SOURCES help_test.cpp
  LIBS foundation_core)
