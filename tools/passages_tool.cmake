# varnoke_passages_tool: a workstation deciding and recording passages from
# the command line (the other workstations of the access load test and bench).
add_executable(varnoke_passages_tool passages_tool.cpp)
target_link_libraries(varnoke_passages_tool PRIVATE access_decision_core)
varnoke_warnings(varnoke_passages_tool)
