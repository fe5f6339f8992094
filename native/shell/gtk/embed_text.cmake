# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -P embed_text.cmake
# Writes a C++ source defining `const char* shell::gtk::<name>()` that returns
# the file's text.
file(READ ${INPUT} text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's closing mark")
endif()
file(WRITE ${OUTPUT}.tmp "// Made from ${INPUT} by embed_text.cmake.\nnamespace shell::gtk {\nconst char* ${FUNCTION}() {\n  return R\"embedded(${text})embedded\";\n}\n}  // namespace shell::gtk\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
