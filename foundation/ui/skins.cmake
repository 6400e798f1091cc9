# Skins, the modal dialog bases, the small shared forms and the grids.
# The version record and the menu display rows are rules: foundation_core.
target_sources(foundation_core PRIVATE infos_prog.cpp etat_affichage_module.cpp)

target_sources(foundation_ui PRIVATE
  control_tag.cpp skin_engine.cpp skin_data.cpp skin_unit.cpp
  form_modale.cpp modele_form_modal.h form_show_class.cpp
  clavier_azerty_frame.cpp clavier_virtuel_form.cpp etat_affichage_type_dialog.cpp
  grid_title_header.cpp grid_zyl.cpp ligne_courante.cpp zyl_db_grid.cpp zyl_string_grid.cpp)

# The skin files beside the program, where the general parameters look for
# them; the program's target depends on them (program/program.cmake).
set(VARNOKE_SKIN_FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/skins/VarnokeCSv2.skn
  ${CMAKE_CURRENT_SOURCE_DIR}/skins/VarnokeCSv3.skn
  ${CMAKE_CURRENT_SOURCE_DIR}/skins/VRKv2_VCL.skn)
set(VARNOKE_SKIN_COPIES)
foreach(skin ${VARNOKE_SKIN_FILES})
  get_filename_component(nom ${skin} NAME)
  list(APPEND VARNOKE_SKIN_COPIES ${VARNOKE_BINARY_DIR}/program/${nom})
endforeach()
add_custom_command(
  OUTPUT ${VARNOKE_SKIN_COPIES}
  COMMAND ${CMAKE_COMMAND} -E copy ${VARNOKE_SKIN_FILES} ${VARNOKE_BINARY_DIR}/program
  DEPENDS ${VARNOKE_SKIN_FILES}
  COMMENT "Copying the skin files beside the program")
add_custom_target(varnoke_skin_files ALL DEPENDS ${VARNOKE_SKIN_COPIES} SOURCES ${VARNOKE_SKIN_FILES})

varnoke_test(foundation_skins_core_tests core
  SOURCES infos_prog_test.cpp etat_affichage_module_test.cpp
  LIBS foundation_core)

varnoke_test(foundation_skins_tests ui
  SOURCES skin_unit_test.cpp form_modale_test.cpp clavier_virtuel_form_test.cpp grid_zyl_test.cpp
          zyl_db_grid_test.cpp skins_screenshots_test.cpp
  LIBS foundation_ui Qt6::Test)
target_compile_definitions(foundation_skins_tests PRIVATE VARNOKE_SKINS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/skins")

# Every case of the widget test programs above the platform starts under the
# program's skin (skin_test_support.cpp): varnoke_test links these objects into each.
# They link nothing of the project: the program links foundation_ui already.
add_library(foundation_skin_tests OBJECT skin_test_support.cpp)
target_include_directories(foundation_skin_tests PRIVATE ${VARNOKE_SOURCE_DIR})
target_link_libraries(foundation_skin_tests PRIVATE Qt6::Widgets)
target_compile_definitions(foundation_skin_tests PRIVATE VARNOKE_SKINS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/skins")
varnoke_warnings(foundation_skin_tests)
