# The help browser and the help buttons (the HELP rules are in ../data) and
# the bank identifier edits.
# zyl_edit.h has no source file of its own: listed so that moc sees it.
target_sources(foundation_ui PRIVATE
  help_browser_window.cpp help_frame.cpp help_bic_frame.cpp zyl_edit.h bank_id_edit.cpp bank_edits.cpp)

varnoke_test(foundation_help_bank_tests ui
  SOURCES help_browser_window_test.cpp bank_edits_test.cpp
  LIBS foundation_ui Qt6::Test)
# The pages delivered with the program: copied beside it at every build of
# the program (program/program.cmake), where the help window looks when the
# workstation's help folder (<install>/Aides) has no such page, and
# installed into that folder.
set(VARNOKE_HELP_PAGES ${CMAKE_CURRENT_SOURCE_DIR}/help_pages/BIC_IBAN.htm)
set(VARNOKE_HELP_PAGE_COPIES)
foreach(page ${VARNOKE_HELP_PAGES})
  get_filename_component(nom ${page} NAME)
  list(APPEND VARNOKE_HELP_PAGE_COPIES ${VARNOKE_BINARY_DIR}/program/${nom})
endforeach()
add_custom_command(
  OUTPUT ${VARNOKE_HELP_PAGE_COPIES}
  COMMAND ${CMAKE_COMMAND} -E copy ${VARNOKE_HELP_PAGES} ${VARNOKE_BINARY_DIR}/program
  DEPENDS ${VARNOKE_HELP_PAGES}
  COMMENT "Copying the help pages beside the program")
add_custom_target(varnoke_help_pages ALL DEPENDS ${VARNOKE_HELP_PAGE_COPIES} SOURCES ${VARNOKE_HELP_PAGES})
install(FILES ${VARNOKE_HELP_PAGES} DESTINATION Aides)
target_compile_definitions(foundation_help_bank_tests PRIVATE
  VARNOKE_HELP_PAGES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/help_pages")
