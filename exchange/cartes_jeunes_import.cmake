# The youth-card import runs of Occitanie, Auvergne-Rhône-Alpes and Grand Est
# and their history (services), their windows (ui).
target_sources(exchange_services PRIVATE cartes_jeunes_import.cpp)
varnoke_test(exchange_cartes_jeunes_import_tests core
  SOURCES cartes_jeunes_import_test.cpp
  LIBS exchange_services)
target_sources(exchange_ui PRIVATE cartes_jeunes_import_forms.cpp)
varnoke_test(exchange_cartes_jeunes_import_ui_tests ui
  SOURCES cartes_jeunes_import_forms_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_cartes_jeunes_import_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
