# The individuals' history reports: badge transfers and deleted individuals.
target_sources(reports_core PRIVATE individuals/historique_individus.cpp)
target_sources(reports_informations_tests PRIVATE individuals/historique_individus_test.cpp)
target_sources(reports_forms_ui PRIVATE individuals/historique_individus_forms.cpp)
target_sources(reports_informations_forms_tests PRIVATE individuals/historique_individus_forms_test.cpp)

# The general list of individuals and its badge windows.
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_liste_individus.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_liste_individus.sql COPYONLY)
target_sources(reports_core PRIVATE individuals/liste_individus.cpp)
target_sources(reports_informations_tests PRIVATE individuals/liste_individus_test.cpp)
target_sources(reports_forms_ui PRIVATE individuals/liste_individus_forms.cpp)
target_sources(reports_informations_forms_tests PRIVATE individuals/liste_individus_forms_test.cpp)

# "Etiquettes": the label sheets.
target_sources(reports_core PRIVATE individuals/etiquettes.cpp)
target_sources(reports_informations_tests PRIVATE individuals/etiquettes_test.cpp)
target_sources(reports_forms_ui PRIVATE individuals/etiquettes_forms.cpp)
target_sources(reports_informations_forms_tests PRIVATE individuals/etiquettes_forms_test.cpp)

# "Photos": photo labels, boards, cards and the list with or without photo.
target_sources(reports_services PRIVATE individuals/photos_etat.cpp)
target_link_libraries(reports_services PUBLIC individuals_core)
target_sources(reports_forms_ui PRIVATE individuals/photos_etat_forms.cpp)
target_sources(reports_informations_forms_tests PRIVATE individuals/photos_etat_forms_test.cpp)
