# Messages from the family's programs: the window-title endpoints and the
# mail box handler (no widgets).
target_sources(app_core PRIVATE messages_fenetres.cpp message_mailbox.cpp)
target_link_libraries(app_core PUBLIC foundation_core Qt6::Network)

varnoke_test(app_messages_tests core
  SOURCES messages_fenetres_test.cpp
  LIBS app_core Qt6::Network)
