# The passage reports: the passage list, the late tickets, the refusals, the
# consumption limits, the free meals, the monthly calendar and the
# disposable badges' passages. Their rules (core).
target_sources(reports_core PRIVATE attendance/etats_passages.cpp)
varnoke_test(reports_etats_passages_tests core
  SOURCES attendance/etats_passages_test.cpp
  LIBS reports_core)

# Their forms (ui, beside the individuals' picker).
target_sources(reports_forms_ui PRIVATE attendance/etats_passages_forms.cpp attendance/controles_passages.cpp)
varnoke_test(reports_etats_passages_forms_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          attendance/etats_passages_forms_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_etats_passages_forms_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
