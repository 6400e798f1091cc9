# The SIECLE pupil import: the line splitter, the file and its column map,
# the column titles' data module (core); the line import (services); the
# column-title editor (ui).
target_sources(exchange_core PRIVATE ligne_csv.cpp fichier_siecle.cpp sconet_file_dm.cpp)
varnoke_test(exchange_siecle_fichier_tests core
  SOURCES ligne_csv_test.cpp fichier_siecle_test.cpp
  LIBS exchange_core)

target_sources(exchange_services PRIVATE import_siecle.cpp)
include(siecle_responsables.cmake)
varnoke_test(exchange_siecle_import_tests core
  SOURCES import_siecle_test.cpp
  LIBS exchange_services)

target_sources(exchange_ui PRIVATE import_sconet_col_title_form.cpp)
varnoke_test(exchange_siecle_ui_tests ui
  SOURCES import_sconet_col_title_form_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_siecle_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
