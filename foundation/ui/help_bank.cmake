# The help browser and the help buttons (the HELP rules are in ../data) and
# the bank identifier edits.
# zyl_edit.h has no source file of its own: listed so that moc sees it.
target_sources(foundation_ui PRIVATE
  help_browser_window.cpp help_frame.cpp help_bic_frame.cpp zyl_edit.h bank_id_edit.cpp bank_edits.cpp)

varnoke_test(foundation_help_bank_tests ui
  SOURCES help_browser_window_test.cpp bank_edits_test.cpp
  LIBS foundation_ui Qt6::Test)
# The pages delivered with the program (copied into the help folder by the installer).
target_compile_definitions(foundation_help_bank_tests PRIVATE
  VARNOKE_HELP_PAGES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/help_pages")
