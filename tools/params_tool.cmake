# varnoke_params_tool: sets PARAMS values from the command line (a second
# workstation for the server tests).
add_executable(varnoke_params_tool params_tool.cpp)
target_link_libraries(varnoke_params_tool PRIVATE foundation_core)
varnoke_warnings(varnoke_params_tool)
