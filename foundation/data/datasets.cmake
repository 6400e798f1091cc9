# The system's dataset classes and the dataset routines.
target_sources(foundation_core PRIVATE
  zyl_dataset.cpp zyl_client_dataset.cpp zyl_query_dataset.cpp zyl_query_datasets.cpp
  global_connection.cpp liaison_dataset.cpp dataset_utils.cpp dataset_list.cpp dataset_export.cpp
  transaction_courante.cpp)
# The attachment a dataset runs on (the column checks ask it).
target_sources(foundation_core PRIVATE dataset_attachment.cpp)

varnoke_test(foundation_data_tests core
  SOURCES zyl_client_dataset_test.cpp zyl_query_datasets_test.cpp dataset_utils_test.cpp reconcile_test.cpp dataset_export_test.cpp
          transaction_courante_test.cpp
  LIBS foundation_core)
