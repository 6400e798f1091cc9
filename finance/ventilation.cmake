# The split of a movement over its lines: the model (services: it reads the
# central modules) and its frame (ui).
target_sources(finance_services PRIVATE ventilation_model.cpp)
# What the split and the transfer's debit lines share (services too).
target_sources(finance_services PRIVATE lignes_ventilation.cpp)

varnoke_test(finance_ventilation_tests core
  SOURCES ventilation_model_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_services app_data_core admin_core reports_core aids_core)

target_sources(finance_ui PRIVATE ventilation_frame.cpp)
varnoke_test(finance_ventilation_ui_tests ui
  SOURCES ventilation_frame_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_ui app_data_core admin_core reports_core aids_core Qt6::Test)
