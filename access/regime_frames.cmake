# The regime form's small editors: the blocking reservation days, the month
# counts of a family-quotient tariff and the weekly midday-evening counter.
target_sources(access_core PRIVATE reglages_regime.cpp)
target_sources(access_ui PRIVATE resa_tarif_form.cpp quotient_mois_tarif_frame.cpp passages_semaine_frame.cpp)

varnoke_test(access_regime_frames_ui_tests ui
  SOURCES regime_frames_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
  LIBS access_ui app_data_core admin_core reports_core aids_core Qt6::Test)
target_compile_definitions(access_regime_frames_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")
