# The program. Until the start-up sequence comes, it reads the workstation
# settings, opens (or creates) its database and shows an empty main window.
add_executable(VarnokeCSv2 main.cpp)
target_link_libraries(VarnokeCSv2 PRIVATE app_core foundation_ui db_schema)
varnoke_warnings(VarnokeCSv2)

# Starts the program offscreen on a fresh install folder (and a per-user
# store of its own) and lets it quit at once.
add_test(NAME program_starts_and_creates_its_database
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen VARNOKE_EXIT_AFTER_START=1
          VARNOKE_HOME=${CMAKE_CURRENT_BINARY_DIR}/smoke-home
          XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/smoke-home/config
          ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:VarnokeCSv2> -DHOME_DIR=${CMAKE_CURRENT_BINARY_DIR}/smoke-home
          -P ${CMAKE_CURRENT_SOURCE_DIR}/smoke_test.cmake)
