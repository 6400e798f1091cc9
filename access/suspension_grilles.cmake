# The suspension grids: their rows (core) and the frames of the division and
# regime editors and of the individual's file.
target_sources(access_core PRIVATE suspension_lignes.cpp)
target_sources(access_ui PRIVATE suspension_grille.cpp suspension_frame.cpp suspension_indiv_frame.cpp)

varnoke_test(access_suspension_lignes_tests core
  SOURCES suspension_lignes_test.cpp
  LIBS access_core)

varnoke_test(access_suspension_frames_ui_tests ui
  SOURCES suspension_frames_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS access_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(access_suspension_frames_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
