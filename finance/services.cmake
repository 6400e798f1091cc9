# The finance services over the central data modules (movements, receipts).
add_library(finance_services STATIC)
target_link_libraries(finance_services PUBLIC app_data_core finance_core)
target_include_directories(finance_services PUBLIC ${VARNOKE_SOURCE_DIR})
varnoke_pch(finance_services core)
varnoke_warnings(finance_services)
