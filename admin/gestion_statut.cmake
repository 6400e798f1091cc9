# The statuses editor, a record window, and the registration of the admin
# windows (ui).
target_sources(admin_ui PRIVATE gestion_statut.cpp form_suppression.cpp fenetres_admin.cpp)
target_link_libraries(admin_ui PUBLIC app_data_ui app_data_core)

varnoke_test(admin_gestion_statut_tests ui
  SOURCES gestion_statut_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS admin_ui app_ui app_data_core Qt6::Test)
