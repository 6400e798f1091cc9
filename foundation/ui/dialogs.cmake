# The form helpers, the value, choice, pick and search dialogs and the grid
# windows. The input rules they apply are in ../common/input_helpers.
target_sources(foundation_ui PRIVATE
  form_helpers.cpp currency_edit.cpp printer_choice.cpp get_valeur_form.cpp select_one_value_form.cpp
  search_form.cpp grid_search_support.cpp grid_search_form.cpp recherche_grid_form.cpp form_db_grid.cpp)

varnoke_test(foundation_dialogs_tests ui
  SOURCES modal_script.cpp form_helpers_test.cpp get_valeur_form_test.cpp search_form_test.cpp
          grid_forms_test.cpp dialogs_screenshots_test.cpp
  LIBS foundation_ui Qt6::Test)
