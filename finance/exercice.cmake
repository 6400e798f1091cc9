# The quarter and school-year chooser: its rules (core) and its dialog.
target_sources(finance_core PRIVATE trimestre_an.cpp)
target_sources(finance_ui PRIVATE get_trimestre_annee_form.cpp)

varnoke_test(finance_exercice_tests ui
  SOURCES trimestre_an_test.cpp
  LIBS finance_ui)
