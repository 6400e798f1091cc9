# The first central data module (Tcdm) and its links to the other subsystems' modules.
target_sources(app_data_core PRIVATE cdm.cpp cdm_services.cpp cdm_operations.cpp cdm_modules.cpp)

varnoke_test(app_data_cdm_tests core
  SOURCES cdm_test_support.cpp cdm_test.cpp cdm_services_test.cpp cdm_operations_test.cpp listes_references_test.cpp
  LIBS app_data_core)
