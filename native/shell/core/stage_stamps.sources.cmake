# The test program's stage stamps.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stage_stamps.cpp)
