# The run of a report: the progress window, then the preview and printing
# of platform_report_ui.
target_sources(foundation_ui PRIVATE report_run.cpp)
target_link_libraries(foundation_ui PUBLIC platform_report_ui)

varnoke_test(foundation_report_run_tests ui
  SOURCES report_run_test.cpp modal_script.cpp
  LIBS foundation_ui Qt6::Test)
set_source_files_properties(report_run_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "VARNOKE_REPORT_SAMPLES=\"${VARNOKE_SOURCE_DIR}/platform/report/samples\"")
