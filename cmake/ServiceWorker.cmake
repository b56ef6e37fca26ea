# Writes the page's service worker: the template with the list of the page's files, each with the
# SHA-256 digest of its contents, and a version made from them all, so that any change to any of
# them is a new worker with a new cache (which takes over from the old one the files unchanged).
# Run with -DPAGE_DIR=<the page's folder> -DTEMPLATE=<service-worker.js.in> -DFILES=<a,b,…>
# (paths inside the page's folder). The worker is rewritten only when it changes.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(quoted "")
foreach(file IN LISTS FILES)
  if(NOT EXISTS ${PAGE_DIR}/${file})
    message(FATAL_ERROR "The page has no ${file} to keep for offline use")
  endif()
  file(SHA256 ${PAGE_DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  list(APPEND quoted "['${file}', '${digest}']")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
list(JOIN quoted ", " PAGE_FILES)
configure_file(${TEMPLATE} ${PAGE_DIR}/service-worker.js @ONLY)
