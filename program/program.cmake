# The program: the start-up sequence with the real modules, then the main window.
varnoke_ui_library(app_lancement SOURCES lancement.cpp
  LIBS app_commandes_modules_ui app_commandes_ui app_entrees_ui app_logins_ui app_ui app_data_ui app_data_core individuals_ui admin_ui banking_core finance_core terminals_core
  reports_core aids_ui aids_core foundation_ui db_schema
  reports_ui reports_forms_ui)
# The finance windows the start-up registers.
target_link_libraries(app_lancement PUBLIC finance_ui)
# The daily receipts sheet and the other banking report windows.
target_link_libraries(app_lancement PUBLIC banking_forms_ui)
# The finance runs over a selection of individuals.
target_link_libraries(app_lancement PUBLIC finance_lots_ui)
# The aids' runs over a selection: collective aids and endowments.
target_link_libraries(app_lancement PUBLIC aids_lots_ui)
add_executable(VarnokeCSv2 main.cpp)
target_link_libraries(VarnokeCSv2 PRIVATE app_lancement)
varnoke_warnings(VarnokeCSv2)

# The files the program looks for beside itself, written by the targets it
# depends on, so that building the program alone (scripts/run.sh) puts
# every one there: its skins, its report templates (Etats/, every template
# of reports/templates), the blank claims files, the ticket template and
# the help pages delivered with it (where the help window looks when the
# workstation's help folder has no such page).
set(VARNOKE_FICHIERS_PROGRAMME
  VarnokeCSv2.skn VarnokeCSv3.skn VRKv2_VCL.skn
  FichiersCreances/FME.vierge.dbf FichiersCreances/FMEDK.vierge.dbf
  codebarre/codebarre.rpt.xml
  BIC_IBAN.htm)
add_dependencies(VarnokeCSv2 varnoke_skin_files reports_templates_etats reports_fichiers_creances_vierges
                 terminals_modele_codebarre varnoke_help_pages)
# The check: the build tool's graph of the program's target holds each of
# those files (Ninja; skipped under another generator).
add_test(NAME program_builds_the_files_beside_it
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${VARNOKE_BINARY_DIR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
          "-DGENERATOR=${CMAKE_GENERATOR}" "-DFICHIERS=${VARNOKE_FICHIERS_PROGRAMME}"
          -DMODELES=${PROJECT_SOURCE_DIR}/reports/templates
          -P ${CMAKE_CURRENT_SOURCE_DIR}/fichiers_programme_check.cmake)
set_tests_properties(program_builds_the_files_beside_it PROPERTIES SKIP_RETURN_CODE 77)

# Starts the program offscreen on a fresh install folder (and a per-user
# store of its own) and lets it quit at once.
add_test(NAME program_starts_and_creates_its_database
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen VARNOKE_EXIT_AFTER_START=1
          VARNOKE_HOME=${CMAKE_CURRENT_BINARY_DIR}/smoke-home
          XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/smoke-home/config
          XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/smoke-runtime
          ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:VarnokeCSv2> -DHOME_DIR=${CMAKE_CURRENT_BINARY_DIR}/smoke-home
          -P ${CMAKE_CURRENT_SOURCE_DIR}/smoke_test.cmake)

# The real start in this process: a fresh install folder, the school with
# its logins.
varnoke_test(app_lancement_tests ui
  SOURCES lancement_test.cpp
  LIBS app_lancement Qt6::Test)

# The restores run as the administrator runs them in the program: the menu,
# the confirmation, the file dialog and the end messages (pictures).
varnoke_test(app_restauration_programme_tests ui
  SOURCES restauration_programme_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_lancement Qt6::Test)

# The modules of later subsystems, as the start-up finds them now.
varnoke_test(app_startup_modules_tests core
  SOURCES startup_modules_test.cpp
  LIBS finance_core terminals_core admin_core)
target_link_libraries(app_lancement PRIVATE banking_ui)

# The badge tools' windows, registered at start-up.
target_link_libraries(app_lancement PUBLIC terminals_ui)

# The services window and the prestations editor, registered at start-up.
target_link_libraries(app_lancement PUBLIC access_prestations_ui)
# The regime editor, registered at start-up.
target_link_libraries(app_lancement PUBLIC access_regime_ui)
# The automatic refunds' dialog, registered at start-up.
target_link_libraries(app_lancement PUBLIC finance_remboursement_ui)
# The direct debits' windows, registered at start-up.
target_link_libraries(app_lancement PUBLIC banking_forms_ui)

# The letters windows (the mail settings dialog), registered at start-up.
target_link_libraries(app_lancement PUBLIC letters_ui)

# The imports and exports' windows, registered at start-up.
target_link_libraries(app_lancement PUBLIC exchange_ui)
# The family-quotient report forms.
target_link_libraries(app_lancement PUBLIC aids_etats_ui)
# The letters run and the letter archive windows.
target_link_libraries(app_lancement PUBLIC letters_run_ui)

# The windows that write money or individuals, under a consult-only login.
varnoke_test(app_droits_fenetres_tests ui
  SOURCES droits_fenetres_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS app_lancement Qt6::Test)
# The report templates, for the previews of the windows that print.
target_compile_definitions(app_droits_fenetres_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates")
# Every window of the registry swept under a consult-only login: no record
# written, no generator moved (balayage_fenetres_test_support.h drives the windows), on
# the school and on the school with every installation option on. Each of their
# cases starts the program in a process of its own.
set(balayage_cas "")
foreach(i RANGE 7)
  list(APPEND balayage_cas "Tranches/BalayageFenetresTest.NoWindowWritesUnderAConsultOnlyLogin/${i}")
  list(APPEND balayage_cas "Tranches/BalayageFenetresTest.NoWindowWritesUnderAConsultOnlyLoginWithEveryOptionOn/${i}")
  list(APPEND balayage_cas "Tranches/BalayageFenetresTest.NoWindowShowsAnErrorOnTheLongestValues/${i}")
endforeach()
# Every reader of a file fed a value longer than its column: refused or cut,
# never in silence.
varnoke_test(app_lecteurs_tests ui
  SOURCES lecteurs_valeurs_longues_test.cpp
  LIBS app_lancement)
# The files of individuals' data, their owner's alone; every writer of the
# program's sources is one of those or listed with its reason; every file
# named from the clock carries the seconds or is listed with its reason.
varnoke_test(app_fichiers_prives_tests ui
  SOURCES fichiers_prives_test.cpp ecritures_fichiers_test.cpp noms_horodates_test.cpp
  LIBS app_lancement)
target_compile_definitions(app_fichiers_prives_tests PRIVATE VARNOKE_SOURCES="${PROJECT_SOURCE_DIR}")

# The windows' registry and the sweep that drives them, compiled once for the
# test programs that list them.
varnoke_test_support_library(app_fenetres_test_support
  SOURCES balayage_fenetres_test_support.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test)

varnoke_test(app_balayage_fenetres_tests ui
  SOURCES balayage_fenetres_test.cpp balayage_fenetres_test_support.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test
  ISOLATED ${balayage_cas})
# The report templates, for the reports' previews on the longest values.
target_compile_definitions(app_balayage_fenetres_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates")
# The sweep itself, on windows that hide a write where only a deep sweep
# reaches it.
varnoke_test(app_balayage_essai_tests ui
  SOURCES balayage_essai_test.cpp balayage_fenetres_test_support.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test)

# Every editor of the registry: a record typed in each kind of control,
# saved (or the window closed), opened again and read back (four cases, each
# in a process of its own).
set(aller_retour_cas "")
foreach(i RANGE 3)
  list(APPEND aller_retour_cas "Tranches/AllerRetourTest.EveryEditorShowsAndKeepsWhatWasTyped/${i}")
endforeach()
# The round trip on editors made to fail it.
list(APPEND aller_retour_cas "AllerRetourEssaiTest.AnEditorThatWritesNothingOrHoldsNoRecordFails")
# The text typed in the cells of real windows' grids, limited to their fields.
list(APPEND aller_retour_cas "CellulesGrillesTest.TextTypedInAGridsCellStopsAtItsFieldsSize")
varnoke_test(app_aller_retour_tests ui
  SOURCES aller_retour_test.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test
  ISOLATED ${aller_retour_cas})

# Every editing window of the registry: its records saved as they show, the
# database unchanged (four cases, each in a process of its own).
set(enregistrement_intact_cas "")
foreach(i RANGE 3)
  list(APPEND enregistrement_intact_cas "Tranches/EnregistrementIntactTest.ASaveThatChangesNothingLeavesTheDatabaseAsItWas/${i}")
endforeach()
varnoke_test(app_enregistrement_intact_tests ui
  SOURCES enregistrement_intact_test.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test
  ISOLATED ${enregistrement_intact_cas})

# The windows not opened beside a record being typed in the windows they
# close, every way they are opened (main window, commands, deletions).
varnoke_test(app_fenetres_voisines_tests ui
  SOURCES fenetres_voisines_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS app_lancement Qt6::Test)
