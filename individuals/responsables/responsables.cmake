# The guardian roles, the copy of a guardian's details to another one (core).
target_sources(individuals_core PRIVATE copie_responsable.cpp roles_responsables.cpp bic_resp_change.cpp
  donnees_responsable.cpp)

varnoke_test(individuals_responsables_tests core
  SOURCES copie_responsable_test.cpp roles_responsables_test.cpp bic_resp_change_test.cpp
          donnees_responsable_test.cpp
  LIBS individuals_core)

# The dialog choosing the guardians a copy goes to, the guardian frame and
# the list of the individual's file (ui).
target_sources(individuals_ui PRIVATE form_select_responsable_type.cpp frame_responsable.cpp
  frame_responsable_list.cpp)

varnoke_test(individuals_responsables_ui_tests ui
  SOURCES form_select_responsable_type_test.cpp
  LIBS individuals_ui Qt6::Test)

# The frames over the school's second central module.
varnoke_test(individuals_frame_responsable_tests ui
  SOURCES frame_responsable_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS individuals_ui app_data_core Qt6::Test)
