# Aids and endowments: the aid catalogue, one individual's aids, the
# collective aids and the endowments (services: above the wallets' module,
# the movements' rules and the individuals' selection), tested headless.
varnoke_core_library(aids_services
  SOURCES aides_catalogue.cpp aides_indiv.cpp aides_produits.cpp aides_collectives.cpp dotation.cpp
  LIBS finance_lots_services finance_services individuals_core)

varnoke_test(aids_services_tests core
  SOURCES aides_indiv_test.cpp aides_produits_test.cpp aides_collectives_test.cpp dotation_test.cpp
          ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_services app_data_core admin_core reports_core aids_core)

# Their windows over the selection frames (ui, above the individuals' and
# the finance runs' windows).
varnoke_ui_library(aids_lots_ui
  SOURCES aides_collectives_form.cpp dotation_form.cpp fenetres_aides_lots.cpp
  LIBS aids_services finance_lots_ui individuals_ui app_ui foundation_ui)

varnoke_test(aids_forms_tests ui
  SOURCES aides_forms_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS aids_lots_ui aids_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(aids_forms_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
