# The cafeteria till: article families and system keys, the keyboards of
# "Clavier.ini" and the articles of a prestation (core).
target_sources(terminals_core PRIVATE rciopres.cpp clavier_ini.cpp cafeteria_articles.cpp)

varnoke_test(terminals_cafeteria_tests core
  SOURCES rciopres_test.cpp clavier_ini_test.cpp cafeteria_articles_test.cpp
  LIBS terminals_core)
target_compile_definitions(terminals_cafeteria_tests PRIVATE
  CAFETERIA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/test_fixtures")

# The keyboard editor and the price list of a prestation (ui).
target_sources(terminals_ui PRIVATE extended_grid.cpp cafeteria_keyboard_form.cpp cafeteria_frame.cpp)

varnoke_test(terminals_cafeteria_ui_tests ui
  SOURCES extended_grid_test.cpp cafeteria_keyboard_form_test.cpp cafeteria_frame_test.cpp
          ${VARNOKE_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS terminals_ui Qt6::Test)
target_compile_definitions(terminals_cafeteria_ui_tests PRIVATE
  CAFETERIA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/test_fixtures")
