# SEPA payment files: the writer, its structural checks and the validation
# against the subset schemas of the two messages (sepa/testdata, built in as
# ":/sepa/") with libxml2 (banking_core); the tests validate again against
# the files themselves.
target_sources(banking_core PRIVATE sepa/sepa_xml.cpp sepa/controle_sepa.cpp sepa/schema_sepa.cpp)
target_link_libraries(banking_core PUBLIC LibXml2::LibXml2)
qt_add_resources(banking_core "sepa_schemas"
  PREFIX "/sepa"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/sepa/testdata
  FILES ${CMAKE_CURRENT_SOURCE_DIR}/sepa/testdata/pain.001.001.03.subset.xsd
        ${CMAKE_CURRENT_SOURCE_DIR}/sepa/testdata/pain.008.001.02.subset.xsd)
varnoke_test(banking_sepa_tests core
  SOURCES sepa/sepa_xml_test.cpp
  LIBS banking_core LibXml2::LibXml2)
target_compile_definitions(banking_sepa_tests PRIVATE
  VARNOKE_SEPA_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/sepa/testdata")

# The run of the payment file window, on the school with the SEPA receipts.
target_sources(banking_core PRIVATE sepa/sepa_virement.cpp sepa/rum_auto.cpp)
# With the sample school's own debits, from the automatic run to the file.
varnoke_test(banking_sepa_run_tests core
  SOURCES sepa/sepa_virement_test.cpp sepa/sepa_ecole_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS banking_core banking_services individuals_core app_data_core admin_core reports_core aids_core
       LibXml2::LibXml2)
target_compile_definitions(banking_sepa_run_tests PRIVATE
  VARNOKE_SEPA_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/sepa/testdata")

# The window (banking_forms_ui: it stands on the report forms' base and the
# individuals' selection frames).
target_sources(banking_forms_ui PRIVATE sepa/sepa_virement_form.cpp)
varnoke_test(banking_sepa_ui_tests ui
  SOURCES sepa/sepa_virement_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS banking_forms_ui app_data_core Qt6::Test)
target_compile_definitions(banking_sepa_ui_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
