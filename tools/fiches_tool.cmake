# varnoke_fiches_tool: the records import run on a database from the command
# line (the records import's tests run it on a filesystem that fills).
add_executable(varnoke_fiches_tool fiches_tool.cpp)
target_link_libraries(varnoke_fiches_tool PRIVATE exchange_services)
varnoke_warnings(varnoke_fiches_tool)
