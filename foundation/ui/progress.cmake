# The progress window, the LOGGER viewer and the log settings frame.
target_sources(foundation_ui PRIVATE
  progress_form.cpp log_memo_echo.cpp log_viewer_form.cpp logger_params_frame.cpp)

varnoke_test(foundation_progress_tests ui
  SOURCES progress_form_test.cpp log_viewer_form_test.cpp modal_script.cpp
  LIBS foundation_ui Qt6::Test)
