# varnoke_lock_tool: takes, holds and releases a named lock from the command
# line (a second workstation for the server tests, a check for technicians).
add_executable(varnoke_lock_tool lock_tool.cpp)
target_link_libraries(varnoke_lock_tool PRIVATE foundation_core)
varnoke_warnings(varnoke_lock_tool)
