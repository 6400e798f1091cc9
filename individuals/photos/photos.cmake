# The photo database, its picture helpers, the drop folder and the capture
# settings (core).
target_sources(individuals_core PRIVATE
  image_zyl.cpp data_mod_photos.cpp scanner_photo.cpp webcam_control.cpp import_photos.cpp)
target_link_libraries(individuals_core PUBLIC Qt6::Gui)

# A stand-in for the outside capture program: it only waits, so that the
# watch can be seen starting and stopping it.
add_executable(individuals_fake_capture_program fake_capture_program.cpp)

varnoke_test(individuals_photos_tests core
  SOURCES image_zyl_test.cpp data_mod_photos_test.cpp scanner_photo_test.cpp webcam_control_test.cpp
          import_photos_test.cpp
  LIBS individuals_core)
add_dependencies(individuals_photos_tests individuals_fake_capture_program)

# The capture sources, the photo windows and frames, the import and export
# windows (ui). The export goes through the terminals' export service.
target_sources(individuals_ui PRIVATE
  capture.cpp frame_photo.cpp frame_photo_display.cpp photo_config_form.cpp photo_windows.cpp
  scanner_photo_form.cpp webcam_form.cpp import_photos_form.cpp export_photo_form.cpp)
target_link_libraries(individuals_ui PUBLIC Qt6::Multimedia Qt6::MultimediaWidgets terminals_photos_core)

varnoke_test(individuals_photos_ui_tests ui
  SOURCES frame_photo_test.cpp photo_windows_test.cpp
  LIBS individuals_ui Qt6::Test)

varnoke_test(individuals_photos_transfer_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../../foundation/ui/modal_script.cpp import_export_forms_test.cpp
  LIBS individuals_ui Qt6::Test)
