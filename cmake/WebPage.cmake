# The page: one folder of static files (index.html, the program as sweepgraph.js and
# sweepgraph.wasm, and the resources packed into sweepgraph.data), served as it is.
#
# The resources are preloaded into the program's virtual file system under /resources: the launch
# reads the settings and the interface files synchronously, as on the desktop, so the
# core's file readers work unchanged. Fetching them instead would make every read wait on the
# network, which a synchronous launch cannot do.
set(SWEEPGRAPH_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the browser build puts its page")

set_target_properties(sweepgraph PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SWEEPGRAPH_WEB_PAGE_DIR})
# em++ links with Node scripts that need Debian's acorn, which a Node not built by Debian does not
# look for: name its place for every link.
set_property(TARGET sweepgraph PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The resources, packed by emscripten's file packager in a step of their own, run in the page's
# folder: the script that loads them then names the package by its name alone, not by where this
# machine put it, and changes only when the resources do.
file(GLOB web_resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
set(web_resource_loader ${CMAKE_CURRENT_BINARY_DIR}/resources-loader.js)
add_custom_command(OUTPUT ${web_resource_loader} ${SWEEPGRAPH_WEB_PAGE_DIR}/sweepgraph.data
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWEEPGRAPH_WEB_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${SWEEPGRAPH_WEB_PAGE_DIR}
    ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager sweepgraph.data --no-node
    --preload ${CMAKE_CURRENT_SOURCE_DIR}/resources@/resources --js-output=${web_resource_loader}
    # The sounds are fetched when first played (below), not with the launch.
    --exclude *.wav
  DEPENDS ${web_resources}
  COMMENT "Packing the resources"
  VERBATIM)
add_custom_target(sweepgraph_resources DEPENDS ${web_resource_loader})
add_dependencies(sweepgraph sweepgraph_resources)

set(web_glue ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/glue.js)
target_link_options(sweepgraph PRIVATE
  -lembind
  -sALLOW_MEMORY_GROWTH=1
  # main returns at once; the page, the run loop and the application live on.
  -sEXIT_RUNTIME=0
  # No code made from strings (embind's otherwise), so that the page runs under a
  # Content-Security-Policy without 'unsafe-eval'.
  -sDYNAMIC_EXECUTION=0
  # The file system and the calls the packed resources' loader makes into it.
  -sFORCE_FILESYSTEM=1
  "SHELL:--pre-js ${web_resource_loader}"
  "SHELL:--pre-js ${web_glue}")
set_property(TARGET sweepgraph APPEND PROPERTY LINK_DEPENDS ${web_glue} ${web_resource_loader})

# The page's icons: the drawing, and pictures for the places that want a bitmap (the tab, the
# web app manifest's home screen and splash pictures at 192 and 512 px, the maskable one that
# Android cuts to its own shape, and the opaque one iOS puts on its home screen).
set(web_icons sweepgraph.svg sweepgraph-32.png sweepgraph-48.png sweepgraph-64.png sweepgraph-128.png
  sweepgraph-192.png sweepgraph-256.png sweepgraph-512.png sweepgraph-maskable-512.png
  sweepgraph-touch-180.png)
list(TRANSFORM web_icons PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/ OUTPUT_VARIABLE web_icon_sources)
# The page's own style and script, in files of their own: the page's Content-Security-Policy
# allows no inline ones.
set(web_page_files index.html page.css page.js manifest.webmanifest)
list(TRANSFORM web_page_files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/ OUTPUT_VARIABLE web_page_sources)
# The pictures among the resources (the launch picture) also as files of the page, at the same
# place under resources/ as in the program's file system: the page shows a picture only from its
# own address.
file(GLOB web_pictures CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/resources
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.jpg
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.gif)
list(TRANSFORM web_pictures PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/resources/ OUTPUT_VARIABLE web_picture_sources)
add_custom_target(sweepgraph_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWEEPGRAPH_WEB_PAGE_DIR}/icons ${SWEEPGRAPH_WEB_PAGE_DIR}/resources
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_page_sources} ${SWEEPGRAPH_WEB_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_icon_sources} ${SWEEPGRAPH_WEB_PAGE_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_picture_sources} ${SWEEPGRAPH_WEB_PAGE_DIR}/resources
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
set(web_offline_files index.html page.css page.js manifest.webmanifest sweepgraph.js sweepgraph.wasm
  sweepgraph.data)
foreach(sound IN LISTS web_sound_sources)
  get_filename_component(stem ${sound} NAME_WE)
  list(APPEND web_offline_files sounds/${stem}.mp3)
endforeach()
foreach(icon IN LISTS web_icons)
  list(APPEND web_offline_files icons/${icon})
endforeach()
foreach(picture IN LISTS web_pictures)
  list(APPEND web_offline_files resources/${picture})
endforeach()
list(JOIN web_offline_files "," web_offline_list)
add_custom_target(sweepgraph_service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${SWEEPGRAPH_WEB_PAGE_DIR}
    -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page/service-worker.js.in
    "-DFILES=${web_offline_list}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ServiceWorker.cmake
  COMMENT "Writing the page's service worker"
  VERBATIM)
add_dependencies(sweepgraph_service_worker sweepgraph sweepgraph_page)
