# The statuses editor, a record window (ui).
target_sources(admin_ui PRIVATE gestion_statut.cpp)
target_link_libraries(admin_ui PUBLIC app_data_ui)

varnoke_test(admin_gestion_statut_tests ui
  SOURCES gestion_statut_test.cpp
  LIBS admin_ui app_ui Qt6::Test)
