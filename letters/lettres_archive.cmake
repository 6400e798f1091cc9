# The letter archive (letters_core: the letters database courriers.gdb) and
# the letters run (letters_services).
target_sources(letters_services PRIVATE traitement_courriers.cpp)

# The letters runs' and the archive's families and models (platform/testing/school_courriers.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_courriers.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_courriers.sql COPYONLY)

varnoke_test(letters_run_tests gui
  SOURCES traitement_courriers_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS letters_services app_core PkgConfig::LIBZIP)
target_sources(letters_core PRIVATE renvoi_courrier.cpp)

# The archive's frames (letters_ui): the individual's file shows the frame.
target_sources(letters_ui PRIVATE archive_courrier_frames.cpp)

# The letters run's window and the archive window (letters_run_ui): above
# individuals_ui, whose individual search and selection frames they use.
varnoke_ui_library(letters_run_ui SOURCES archive_courrier_form.cpp etat_courriers_form.cpp
  LIBS letters_ui individuals_ui reports_ui app_ui foundation_ui)

varnoke_test(letters_run_ui_tests ui
  SOURCES archive_courrier_ui_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS letters_run_ui app_core Qt6::PdfWidgets Qt6::Test PkgConfig::LIBZIP)
target_compile_definitions(letters_run_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins"
  VARNOKE_REPORT_SAMPLES="${PROJECT_SOURCE_DIR}/platform/report/samples")
