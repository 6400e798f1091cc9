# SEPA payment files: the writer and its structural checks (banking_core),
# validated in the tests against subset schemas of the two messages
# (sepa/testdata) with libxml2.
target_sources(banking_core PRIVATE sepa/sepa_xml.cpp sepa/controle_sepa.cpp)

find_package(LibXml2 REQUIRED)
varnoke_test(banking_sepa_tests core
  SOURCES sepa/sepa_xml_test.cpp
  LIBS banking_core LibXml2::LibXml2)
target_compile_definitions(banking_sepa_tests PRIVATE
  VARNOKE_SEPA_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/sepa/testdata")

# The run of the payment file window, on the school with the SEPA receipts.
target_sources(banking_core PRIVATE sepa/sepa_virement.cpp sepa/rum_auto.cpp)
varnoke_test(banking_sepa_run_tests core
  SOURCES sepa/sepa_virement_test.cpp
  LIBS banking_core individuals_core)

