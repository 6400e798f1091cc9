# The "Autre sélection" clause of the automatic runs, read alone and
# read-only (core).
target_sources(finance_core PRIVATE clause_autre_selection.cpp)
varnoke_test(finance_clause_autre_selection_tests core
  SOURCES clause_autre_selection_test.cpp
  LIBS finance_core)

# Automatic refunds: the run (services: the central modules' labels and
# login), then its dialog (ui).
target_sources(finance_services PRIVATE remboursement_auto.cpp)

varnoke_test(finance_remboursement_auto_tests core
  SOURCES remboursement_auto_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS finance_services individuals_core app_data_core admin_core reports_core aids_core)

# The dialog stands on the individuals' selection frame, whose library
# itself links finance_ui: a library of its own above both.
varnoke_ui_library(finance_remboursement_ui SOURCES remboursement_auto_form.cpp
  LIBS finance_services individuals_ui finance_ui app_ui app_data_ui)

varnoke_test(finance_remboursement_auto_ui_tests ui
  SOURCES remboursement_auto_form_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS finance_remboursement_ui app_data_core admin_core reports_core aids_core Qt6::Test)
