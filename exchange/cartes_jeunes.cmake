# The youth-card imports: the column map and the file reader (core, the
# reader saves workbooks as CSV through foundation_formats_core), the name
# matcher (services).
target_sources(exchange_core PRIVATE correspondance_colonne.cpp carte_jeune_fichier.cpp)
target_link_libraries(exchange_core PUBLIC foundation_formats_core)
target_sources(exchange_services PRIVATE get_individu.cpp)
varnoke_test(exchange_cartes_jeunes_tests core
  SOURCES carte_jeune_fichier_test.cpp get_individu_test.cpp
  LIBS exchange_services PkgConfig::XLSXWRITER)
