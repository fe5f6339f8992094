# The one UTF-8 well-formedness rule of the program.
target_sources(shell_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp)
