# Long answered texts a page may name instead of sending them back.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/held_texts.cpp)
