# FTP and SFTP transfers (libcurl) and the OGIL link: the transfer layer,
# the OGIL upload module, the regime and division-status maps (core); the
# Occitanie youth-card settings and file fetch (core); their windows (ui).
find_package(CURL REQUIRED)
target_sources(exchange_core PRIVATE transfert_fichiers.cpp data_module_ftp.cpp ogil_liens_dm.cpp config_occitanie.cpp)
target_link_libraries(exchange_core PUBLIC CURL::libcurl)
varnoke_test(exchange_ogil_transfert_tests core
  SOURCES transfert_fichiers_test.cpp data_module_ftp_test.cpp ogil_liens_dm_test.cpp config_occitanie_test.cpp
  LIBS exchange_core Qt6::Network)

target_sources(exchange_ui PRIVATE ogil_transfert_forms.cpp config_occitanie_form.cpp)
varnoke_test(exchange_ogil_transfert_ui_tests ui
  SOURCES ogil_transfert_forms_test.cpp
  LIBS exchange_ui Qt6::Test)
target_compile_definitions(exchange_ogil_transfert_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
