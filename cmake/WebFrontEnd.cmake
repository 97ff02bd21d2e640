# Builds the front end with Vite (unless TEMPOVIA_BUILD_WEB is OFF, in which
# case whatever web/dist, or TEMPOVIA_WEB_DIST, holds is used) and compiles
# it into the library tempovia_web_assets: a Brotli bundle pulled in with
# .incbin plus a table of paths, offsets, sizes, content types and script
# hashes.
set(WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(TEMPOVIA_WEB_DIST "" CACHE PATH "Front-end build to embed when TEMPOVIA_BUILD_WEB is OFF (default: web/dist)")
if(TEMPOVIA_WEB_DIST AND NOT TEMPOVIA_BUILD_WEB)
  set(WEB_DIST ${TEMPOVIA_WEB_DIST})
else()
  set(WEB_DIST ${WEB_DIR}/dist)
endif()
set(WEB_GEN ${CMAKE_BINARY_DIR}/generated/web)

add_executable(embed_assets ${PROJECT_SOURCE_DIR}/cmake/embed_assets.cpp
  ${PROJECT_SOURCE_DIR}/src/shell/content_type.cpp)
target_include_directories(embed_assets PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI PkgConfig::GIO Threads::Threads)

if(TEMPOVIA_BUILD_WEB)
  # Every source of the front end, without node_modules and the build output.
  file(GLOB web_top LIST_DIRECTORIES true CONFIGURE_DEPENDS ${WEB_DIR}/*)
  set(web_inputs)
  foreach(entry ${web_top})
    get_filename_component(name ${entry} NAME)
    if(name STREQUAL "node_modules" OR name STREQUAL "dist")
      continue()
    endif()
    if(IS_DIRECTORY ${entry})
      file(GLOB_RECURSE sub CONFIGURE_DEPENDS ${entry}/*)
      list(APPEND web_inputs ${sub})
    else()
      list(APPEND web_inputs ${entry})
    endif()
  endforeach()
  find_program(NPM npm REQUIRED)
  find_program(NPX npx REQUIRED)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/web-build.stamp
    COMMAND sh -c "test -d node_modules || '${NPM}' ci --no-audit --no-fund"
    COMMAND ${NPX} vite build --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-build.stamp
    WORKING_DIRECTORY ${WEB_DIR}
    DEPENDS ${web_inputs}
    COMMENT "Building the front end with Vite"
    VERBATIM)
  set(web_dist_inputs ${CMAKE_BINARY_DIR}/web-build.stamp)
else()
  file(GLOB_RECURSE web_dist_inputs CONFIGURE_DEPENDS ${WEB_DIST}/*)
endif()

add_custom_command(
  OUTPUT ${WEB_GEN}/web_bundle.bin ${WEB_GEN}/web_assets.S ${WEB_GEN}/web_assets_table.cpp
  COMMAND embed_assets ${WEB_DIST} ${WEB_GEN}
  DEPENDS embed_assets ${web_dist_inputs}
  COMMENT "Embedding the front end"
  VERBATIM)
set_source_files_properties(${WEB_GEN}/web_assets.S PROPERTIES OBJECT_DEPENDS ${WEB_GEN}/web_bundle.bin)
add_library(tempovia_web_assets STATIC ${WEB_GEN}/web_assets.S ${WEB_GEN}/web_assets_table.cpp)
target_include_directories(tempovia_web_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
