# The simple imports of individuals: the import data module (core), the
# shared run TImportSimple, the text file import and export and the YPareo
# import (services), their windows (ui).
target_sources(exchange_core PRIVATE import_dm.cpp)
target_sources(exchange_services PRIVATE import_simple.cpp individus_texte.cpp import_ypareo.cpp)
varnoke_test(exchange_import_simple_tests core
  SOURCES import_simple_test.cpp
  LIBS exchange_services)
target_sources(exchange_ui PRIVATE import_simple_forms.cpp)
varnoke_test(exchange_import_simple_ui_tests ui
  SOURCES import_simple_forms_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_import_simple_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
