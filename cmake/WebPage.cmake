# The page: one folder of static files (index.html, the program as sweepgraph.js and
# sweepgraph.wasm, and the resources packed into sweepgraph.data), served as it is.
#
# The resources are preloaded into the program's virtual file system under /resources: the launch
# reads the settings, the interface files and the sounds synchronously, as on the desktop, so the
# core's file readers work unchanged. Fetching them instead would make every read wait on the
# network, which a synchronous launch cannot do.
set(SWEEPGRAPH_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the browser build puts its page")

set_target_properties(sweepgraph PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SWEEPGRAPH_WEB_PAGE_DIR})
# em++ links with Node scripts that need Debian's acorn, which a Node not built by Debian does not
# look for: name its place for every link.
set_property(TARGET sweepgraph PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(web_glue ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/glue.js)
target_link_options(sweepgraph PRIVATE
  -lembind
  -sALLOW_MEMORY_GROWTH=1
  # main returns at once; the page, the run loop and the application live on.
  -sEXIT_RUNTIME=0
  --pre-js ${web_glue}
  --preload-file ${CMAKE_CURRENT_SOURCE_DIR}/resources@/resources
  # The sounds are fetched when first played (below), not with the launch.
  --exclude-file *.wav)
set_property(TARGET sweepgraph APPEND PROPERTY LINK_DEPENDS ${web_glue})
file(GLOB web_resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
set_property(TARGET sweepgraph APPEND PROPERTY LINK_DEPENDS ${web_resources})

# The page's icons: the drawing, and pictures for the places that want a bitmap (the home screen's
# of some phones, the tab, the web app manifest's fallbacks).
set(web_icons sweepgraph.svg sweepgraph-32.png sweepgraph-48.png sweepgraph-64.png sweepgraph-128.png
  sweepgraph-256.png)
list(TRANSFORM web_icons PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/ OUTPUT_VARIABLE web_icon_sources)
add_custom_target(sweepgraph_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWEEPGRAPH_WEB_PAGE_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/index.html
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/manifest.webmanifest ${SWEEPGRAPH_WEB_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_icon_sources} ${SWEEPGRAPH_WEB_PAGE_DIR}/icons
  COMMENT "Copying the page")
add_dependencies(sweepgraph sweepgraph_page)

# The sounds: none is needed before a run, so none is packed with the launch's resources; each is
# fetched as sounds/NAME.mp3 when it is first played (platform/web/AudioPlayer.cpp), coded with
# SWEEPGRAPH_WEB_SOUND_LEAD seconds of its loop on either side (scripts/make-web-sound.sh). The
# desktop keeps the WAV files.
set(SWEEPGRAPH_WEB_SOUND_LEAD 0.05)
target_compile_definitions(platform PRIVATE SWEEPGRAPH_WEB_SOUND_LEAD=${SWEEPGRAPH_WEB_SOUND_LEAD})
file(GLOB web_sound_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.wav)
set(web_sounds)
foreach(sound IN LISTS web_sound_sources)
  get_filename_component(stem ${sound} NAME_WE)
  set(mp3 ${SWEEPGRAPH_WEB_PAGE_DIR}/sounds/${stem}.mp3)
  add_custom_command(OUTPUT ${mp3}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SWEEPGRAPH_WEB_PAGE_DIR}/sounds
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-web-sound.sh ${sound} ${mp3} ${SWEEPGRAPH_WEB_SOUND_LEAD}
    DEPENDS ${sound} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-web-sound.sh
    COMMENT "Coding ${stem}.wav for the page"
    VERBATIM)
  list(APPEND web_sounds ${mp3})
endforeach()
add_custom_target(sweepgraph_sounds ALL DEPENDS ${web_sounds})
add_dependencies(sweepgraph sweepgraph_sounds)

# The service worker that keeps the page for offline use, with every file the page needs, written
# after the program is linked: its version is a digest of them all. Run at every build, cheaply;
# the worker's file changes only when one of them did.
set(web_offline_files index.html manifest.webmanifest sweepgraph.js sweepgraph.wasm sweepgraph.data)
foreach(sound IN LISTS web_sound_sources)
  get_filename_component(stem ${sound} NAME_WE)
  list(APPEND web_offline_files sounds/${stem}.mp3)
endforeach()
foreach(icon IN LISTS web_icons)
  list(APPEND web_offline_files icons/${icon})
endforeach()
list(JOIN web_offline_files "," web_offline_list)
add_custom_target(sweepgraph_service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${SWEEPGRAPH_WEB_PAGE_DIR}
    -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/service-worker.js.in
    "-DFILES=${web_offline_list}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ServiceWorker.cmake
  COMMENT "Writing the page's service worker"
  VERBATIM)
add_dependencies(sweepgraph_service_worker sweepgraph sweepgraph_page)
