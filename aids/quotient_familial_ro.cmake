# The remittance orders re-priced by the family quotient (services: the
# history copies of the central module), tested on the school.
target_sources(aids_services PRIVATE quotient_familial_ro.cpp)

varnoke_test(aids_quotient_ro_tests core
  SOURCES quotient_familial_ro_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)
