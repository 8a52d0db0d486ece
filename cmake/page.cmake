# Builds web/ with npm and turns web/dist into an assembler file that embeds every
# built file (.incbin) plus a C++ table naming them. Without the page build, a small
# placeholder page is embedded instead so that the backend still serves something.
set(PAGE_GEN_DIR ${CMAKE_BINARY_DIR}/page)
set(PAGE_ASSET_SOURCES ${PAGE_GEN_DIR}/page_assets.S ${PAGE_GEN_DIR}/page_assets_table.cpp)
set(PAGE_ASSET_DEPENDS "")

if(DUZARER_BUILD_WEB AND EXISTS ${CMAKE_SOURCE_DIR}/web/vite.config.ts)
  file(GLOB_RECURSE PAGE_INPUTS CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/src/*
    ${CMAKE_SOURCE_DIR}/web/public/*
    ${CMAKE_SOURCE_DIR}/web/index.html
    ${CMAKE_SOURCE_DIR}/web/package.json
    ${CMAKE_SOURCE_DIR}/web/vite.config.ts)
  set(PAGE_DIST ${CMAKE_SOURCE_DIR}/web/dist)
  add_custom_command(
    OUTPUT ${PAGE_GEN_DIR}/page.stamp
    COMMAND ${CMAKE_COMMAND} -E env sh -c "test -d node_modules || npm ci --no-audit --no-fund"
    COMMAND npm run build --silent
    COMMAND ${CMAKE_COMMAND} -E touch ${PAGE_GEN_DIR}/page.stamp
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web
    DEPENDS ${PAGE_INPUTS} ${CMAKE_SOURCE_DIR}/web/package-lock.json
    COMMENT "Building the page"
    VERBATIM)
else()
  set(PAGE_DIST ${CMAKE_SOURCE_DIR}/cmake/placeholder-page)
  file(MAKE_DIRECTORY ${PAGE_GEN_DIR})
  file(TOUCH ${PAGE_GEN_DIR}/page.stamp)
endif()

add_custom_command(
  OUTPUT ${PAGE_ASSET_SOURCES}
  COMMAND ${CMAKE_COMMAND} -DDIST=${PAGE_DIST} -DOUT=${PAGE_GEN_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  DEPENDS ${PAGE_GEN_DIR}/page.stamp ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  COMMENT "Embedding the page")
add_custom_target(page_assets DEPENDS ${PAGE_ASSET_SOURCES})
set(PAGE_ASSET_DEPENDS page_assets)
