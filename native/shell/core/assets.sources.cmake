# Embedded front-end assets: lookup and serving in the core; the table builder (perfect-hash
# search, Brotli compression) is a library of its own, for the asset generator and the tests.
target_sources(shell_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/siphash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets.cpp
)

pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
add_library(shell_asset_builder STATIC ${CMAKE_CURRENT_LIST_DIR}/asset_table_builder.cpp)
target_link_libraries(shell_asset_builder PUBLIC shell_core PkgConfig::BROTLIENC)

# Kept in tests/assets/ so that the core's own test glob does not pick them up: they need the builder.
tervox_add_gtest(shell_assets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/assets/siphash_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/assets/asset_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/assets/serve_test.cpp
  LIBS shell_asset_builder
)
