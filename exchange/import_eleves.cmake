# The APB, Libellule and Faste imports of pupils: the runs over TImportSimple
# (services) and their windows (ui).
target_sources(exchange_services PRIVATE import_apb.cpp)
varnoke_test(exchange_import_eleves_tests core
  SOURCES import_apb_test.cpp
  LIBS exchange_services)
target_sources(exchange_ui PRIVATE import_apb_forms.cpp)
varnoke_test(exchange_import_eleves_ui_tests ui
  SOURCES import_apb_forms_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_import_eleves_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The Aplon import: the pupils' sheet and its regime correspondence, the line
# import in one transaction (services).
target_sources(exchange_services PRIVATE fichier_aplon.cpp import_aplon.cpp)
varnoke_test(exchange_import_aplon_tests core
  SOURCES import_aplon_test.cpp
  LIBS exchange_services PkgConfig::XLSXWRITER)
# The Aplon wizard, on the pupil import wizards' steps.
target_sources(exchange_ui PRIVATE import_aplon_form.cpp)
varnoke_test(exchange_import_aplon_ui_tests ui
  SOURCES import_aplon_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS exchange_ui Qt6::Test PkgConfig::XLSXWRITER)
target_compile_definitions(exchange_import_aplon_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
