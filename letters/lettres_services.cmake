# The merge engine of the letters (letters_services): the letters query, the
# scanner, the token values, the periods, the selection blocks and the
# outputs of a rich-text letter. Over the balances engine and the
# scholarship data (app_data_core), the access rules (access_core: the lunch
# prestation) and the portal logins (individuals_core).
target_sources(access_core PRIVATE ${VARNOKE_SOURCE_DIR}/access/prestation_dejeuner.cpp)

varnoke_core_library(letters_services SOURCES lettre_builder.cpp lettre_selection.cpp
  LIBS letters_core app_data_core access_core individuals_core)
target_link_libraries(letters_services PRIVATE Qt6::Gui platform_report)

varnoke_test(letters_services_tests gui
  SOURCES lettre_builder_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS letters_services app_core)

configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_fusion.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_fusion.sql COPYONLY)

# The windows: the letters are printed on the current printer.
target_sources(letters_ui PRIVATE impression_lettre.cpp)
target_link_libraries(letters_ui PUBLIC letters_services)
