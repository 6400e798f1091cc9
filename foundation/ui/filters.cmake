# The filter controls of report and selection forms: list boxes, check
# lists, combos, check boxes, date and time panels. Their rules (conditions,
# criteria texts, typing rules, mask translation) are core files.
target_sources(foundation_core PRIVATE
  sql_condition.cpp check_list_items.cpp dataset_check_list.cpp list_box_items.cpp dataset_list_box.cpp
  combo_items.cpp single_choice_conditions.cpp range_conditions.cpp heure_saisie.cpp edit_mask.cpp
  db_check_values.cpp)

target_sources(foundation_ui PRIVATE
  zyl_list_box.cpp zyl_check_list_box.cpp zyl_check_list_box_tree_view.cpp zyl_combo_box.cpp
  zyl_radio_group.cpp zyl_check_box.cpp zyl_db_check_box.cpp zyl_mask_edit.cpp zyl_db_edit.cpp zyl_date_edit.cpp
  zyl_db_lookup_combo.cpp saisie_majuscules.cpp
  zyl_date_time_panel.cpp show_message_form_dataset.cpp)

varnoke_test(foundation_filters_tests core
  SOURCES dataset_check_list_test.cpp dataset_list_box_test.cpp combo_items_test.cpp
          single_choice_conditions_test.cpp range_conditions_test.cpp heure_saisie_test.cpp edit_mask_test.cpp
          db_check_values_test.cpp
  LIBS foundation_core)

varnoke_test(foundation_filter_controls_tests ui
  SOURCES zyl_check_list_box_test.cpp zyl_combo_box_test.cpp zyl_mask_edit_test.cpp zyl_date_time_panel_test.cpp
          zyl_db_check_box_test.cpp zyl_db_edit_test.cpp zyl_db_lookup_combo_test.cpp show_message_form_dataset_test.cpp
          modal_script.cpp
  LIBS foundation_ui Qt6::Test)
