# The SIECLE attendance days, the Pronote link and absences export, the
# passages and cafeteria files and the departmental aid exports: the rules
# (services, over the access engine for the absences) and their windows (ui).
target_sources(exchange_services PRIVATE siecle_jours.cpp pronote.cpp fichiers_passages.cpp)
target_link_libraries(exchange_services PUBLIC access_decision_core)
varnoke_test(exchange_echanges_jours_tests core
  SOURCES echanges_jours_test.cpp
  LIBS exchange_services)
target_sources(exchange_ui PRIVATE echanges_jours_forms.cpp)
varnoke_test(exchange_echanges_jours_ui_tests ui
  SOURCES echanges_jours_forms_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_echanges_jours_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
