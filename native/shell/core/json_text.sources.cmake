# JSON text of the page channel, read and written a run of plain bytes at a time.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/json_text.cpp)
