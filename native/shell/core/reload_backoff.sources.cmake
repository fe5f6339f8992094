# When a page whose process died is loaded again.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/reload_backoff.cpp)
