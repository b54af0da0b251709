# Windows and pages: the core window, its page, the navigation, new-window and
# permission policy, and the registry the quit protocol closes them through.
target_sources(wisp_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_close.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_load.cpp)

wisp_test(core_window_test LABELS core
  SOURCES window_test.cpp window_fit_test.cpp page_test.cpp page_settings_test.cpp window_test_fakes.cpp
  LIBS wisp_core wisp_testing)
