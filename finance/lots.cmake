# The runs over a selection of individuals: automatic transfers, collective
# product and scholarship attributions, the products wallets' check (core,
# above the selection's rules and the central modules), and their dialogs
# (ui, above the selection frames).
varnoke_core_library(finance_lots_services
  SOURCES virement_auto.cpp attribution_collective.cpp produits_maj_pm.cpp
  LIBS finance_services individuals_core)
varnoke_ui_library(finance_lots_ui
  SOURCES virement_auto_form.cpp produit_collectif_form.cpp bourses_collectives_form.cpp produits_maj_pm_form.cpp
          attribution_collective_form.cpp
          fenetres_finance_lots.cpp
  LIBS finance_lots_services individuals_ui app_ui foundation_ui)

varnoke_test(finance_lots_tests core
  SOURCES virement_auto_test.cpp attribution_collective_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS finance_lots_services app_data_core admin_core reports_core aids_core)

varnoke_test(finance_lots_ui_tests ui
  SOURCES lots_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS finance_lots_ui admin_core reports_core aids_core Qt6::Test)

# Both programs write and clear the program's "virementsAuto" folder, which
# lies beside them: they must not run at the same time.
set_tests_properties(finance_lots_tests/0 finance_lots_ui_tests/0 PROPERTIES RESOURCE_LOCK virementsAuto)
