# The deletion tool and the deletion and repair tools of the tools window:
# their rules in admin_services (over the balances engine, the individuals'
# backup, the scholarship module and the family-quotient modules), their
# windows in admin_ui.
target_sources(admin_services PRIVATE outils_sql.cpp outil_suppression.cpp outils_maintenance.cpp outils_reparations.cpp)
target_link_libraries(admin_services PUBLIC aids_services finance_core individuals_core)

varnoke_test(admin_outils_tests core
  SOURCES outil_suppression_test.cpp outils_maintenance_test.cpp outils_reparations_test.cpp
          ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS admin_services app_data_core admin_core reports_core aids_core)

# The windows: the deletion tool, the nine dialogs and the family-quotient
# frame, in a library of their own over the individuals' search and
# selection frames and the movements frame; admin_ui registers them.
varnoke_ui_library(admin_outils_ui
  SOURCES outils_forms.cpp
  LIBS admin_services individuals_ui finance_ui app_ui app_data_core foundation_ui)
target_link_libraries(admin_ui PUBLIC admin_outils_ui)

varnoke_test(admin_outils_ui_tests ui
  SOURCES outils_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS admin_outils_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(admin_outils_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
