# Receipts: their variables, the meal-price message and the numbering of a
# printed movement (services); the receipt's preview (ui).
target_sources(finance_services PRIVATE recu.cpp)
target_sources(finance_ui PRIVATE print_recu_form.cpp)
target_link_libraries(finance_ui PUBLIC finance_services reports_ui)

varnoke_test(finance_recu_tests ui
  SOURCES recu_test.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_ui Qt6::Test)
target_compile_definitions(finance_recu_tests PRIVATE
  VARNOKE_REPORT_TEMPLATES="${PROJECT_SOURCE_DIR}/reports/templates"
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
