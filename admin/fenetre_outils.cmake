# The tools window "Outils", the SQL console, the family's programs, the log
# viewer, the program grid and the about box: their rules in admin_services
# (over the closings engine for the carried balances), their windows in a
# library of their own over the deletion and repair tools' windows, linked
# into admin_ui.
target_sources(admin_services PRIVATE fenetre_outils_regles.cpp console_sql.cpp programmes_famille.cpp
               infos_programmes.cpp)
target_link_libraries(admin_services PUBLIC banking_services)

varnoke_test(admin_fenetre_outils_tests core
  SOURCES fenetre_outils_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS admin_services app_data_core admin_core reports_core aids_core)

varnoke_ui_library(admin_fenetre_outils_ui
  SOURCES fenetre_outils.cpp fenetres_infos.cpp
  LIBS admin_outils_ui admin_services app_ui app_data_ui app_data_core foundation_ui)
target_link_libraries(admin_ui PUBLIC admin_fenetre_outils_ui)

varnoke_test(admin_fenetre_outils_ui_tests ui
  SOURCES fenetre_outils_ui_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS admin_fenetre_outils_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(admin_fenetre_outils_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
