# The program's switches, its single instance and leaving it on a stop
# signal (no widgets).
varnoke_core_library(app_core SOURCES termination_signals.cpp start_options.cpp single_instance.cpp
  menu_layout.cpp menu_layout_data.cpp menu_rules.cpp startup.cpp LIBS platform_base)

# The hand-off in this process, then the program itself stopped by signals.
varnoke_test(app_signals_tests core
  SOURCES termination_signals_test.cpp program_stop_test.cpp start_options_test.cpp single_instance_test.cpp startup_test.cpp
  LIBS app_core foundation_core)
add_dependencies(app_signals_tests VarnokeCSv2)
target_compile_definitions(app_signals_tests PRIVATE VARNOKE_PROGRAM="$<TARGET_FILE:VarnokeCSv2>")
