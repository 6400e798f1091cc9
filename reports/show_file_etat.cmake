# "Voir un état archivé": a prepared-report file in the preview.
target_sources(reports_ui PRIVATE etat_show_file_etat.cpp fenetres_rapports.cpp)

varnoke_test(reports_show_file_etat_tests ui
  SOURCES etat_show_file_etat_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_ui app_ui Qt6::Test)
set_source_files_properties(etat_show_file_etat_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "VARNOKE_REPORT_SAMPLES=\"${VARNOKE_SOURCE_DIR}/platform/report/samples\"")
# The window registrations reach the main window's class registry.
target_link_libraries(reports_ui PUBLIC app_ui)
