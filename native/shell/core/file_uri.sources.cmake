# Local file URIs to paths, shared by the clipboard's file lists and file drops.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_uri.cpp)
