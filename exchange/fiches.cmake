# The records window: the record and SIECLE exports, the records import and
# the mails, logins, registrations and aids imports (services), the portal
# accounts of the guardians (services), their windows (ui).
target_sources(exchange_services PRIVATE fiches.cpp responsables_web.cpp)
target_link_libraries(exchange_services PUBLIC letters_core)
varnoke_test(exchange_fiches_tests core
  SOURCES fiches_test.cpp responsables_web_test.cpp
  LIBS exchange_services)
