# The web backend: the platform's public classes on the page's DOM, through embind's
# emscripten::val, on the same core as the desktop. Named `platform` as the Qt backend is, so that
# the application's classes link it unchanged.
file(GLOB web_platform_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/*.cpp)
add_library(platform STATIC ${web_platform_sources})
target_link_libraries(platform PUBLIC platform_core)
