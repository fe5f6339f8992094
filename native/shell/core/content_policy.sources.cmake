# The content security policy of the application's pages.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/content_policy.cpp)
