# The default reader's balance options (LECTEUR 0) and their frame, which
# the touch-panel and general settings embed.
target_sources(admin_core PRIVATE lecteur_defaut.cpp)
target_sources(admin_ui PRIVATE frame_lecteur_defaut.cpp)

varnoke_test(admin_lecteur_defaut_tests ui
  SOURCES lecteur_defaut_test.cpp
  LIBS admin_ui Qt6::Test)
