# The report data modules the start-up creates (core).
target_sources(reports_core PRIVATE dm.cpp)

varnoke_test(reports_dm_tests core
  SOURCES dm_test.cpp
  LIBS reports_core)

# The report templates folder.
target_sources(reports_core PRIVATE repertoire_etats.cpp)

# The base of the report forms (its least form: a painted preview).
target_sources(reports_ui PRIVATE model_etat_form.cpp)
