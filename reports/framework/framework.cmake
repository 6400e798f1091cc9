# The archive of printed reports: its frame on every report form and the
# window "Etats archivés" (ui); the reports database module is reports/dm.
target_sources(reports_ui PRIVATE framework/archive_etat_frame.cpp framework/archive_etat_form.cpp)

varnoke_test(reports_archive_etats_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          framework/archive_etats_test.cpp framework/archive_etat_form_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_ui app_data_core Qt6::Test)
target_compile_definitions(reports_archive_etats_tests PRIVATE
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The report form base: its rules (core).
target_sources(reports_core PRIVATE framework/modele_etat_regles.cpp)
varnoke_test(reports_modele_etat_regles_tests core
  SOURCES framework/modele_etat_regles_test.cpp
  LIBS reports_core)

# The report form base (ui).
target_sources(reports_ui PRIVATE framework/modele_etat_form.cpp)
varnoke_test(reports_modele_etat_form_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          framework/modele_etat_form_test.cpp framework/frame_etat_select_user_login_test.cpp
          framework/etats_select_frame_test.cpp framework/requetes_etats_test.cpp framework/etat_divisions_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
  LIBS reports_ui app_data_core Qt6::Test)
target_compile_definitions(reports_modele_etat_form_tests PRIVATE
  VARNOKE_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/framework/testdata"
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

target_sources(reports_ui PRIVATE framework/frame_choose_etab.cpp)
# The report forms' layout pieces and the individuals' selection pages (ui).
target_sources(reports_ui PRIVATE framework/disposition_etats.cpp framework/onglets_individus.cpp)
target_sources(reports_ui PRIVATE framework/frame_etat_select_user_login.cpp)

# The tabbed selection, the newer report base and the selection test form (ui).
target_sources(reports_ui PRIVATE framework/etats_select_frame.cpp framework/model_base_etat_form.cpp
                                  framework/form_test_select_etat.cpp)

# The report forms and the frames that need the individuals' windows (ui).
varnoke_ui_library(reports_forms_ui SOURCES framework/frame_select_indiv.cpp framework/select_indiv_frame.cpp
  framework/fenetres_etats.cpp
  LIBS reports_ui individuals_ui)
varnoke_test(reports_forms_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          framework/frame_select_indiv_test.cpp framework/select_indiv_frame_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_forms_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# Every report form the menu opens: its controls neither overlap nor leave the window.
varnoke_test(reports_disposition_etats_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../foundation/ui/modal_script.cpp
          framework/disposition_etats_test.cpp
  LIBS reports_forms_ui app_data_core Qt6::Test)
target_compile_definitions(reports_disposition_etats_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${CMAKE_CURRENT_SOURCE_DIR}/templates"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# Optional template variables and the PDF of formatted texts (ui).
target_sources(reports_ui PRIVATE framework/zyl_syn_pdf.cpp)
varnoke_test(reports_zyl_syn_pdf_tests ui
  SOURCES framework/zyl_syn_pdf_test.cpp
  LIBS reports_ui)
target_compile_definitions(reports_zyl_syn_pdf_tests PRIVATE
  VARNOKE_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/framework/testdata"
  VARNOKE_REPORT_SAMPLES="${VARNOKE_SOURCE_DIR}/platform/report/samples")
