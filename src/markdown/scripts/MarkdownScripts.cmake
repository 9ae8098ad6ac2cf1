# Builds the math and highlighting bundles into the resources folder. npm runs when the lock file
# changes or the installed packages are gone (npm's own record inside node_modules is the output);
# the bundles are rebuilt only when a script or the installed packages change.
find_program(NPM_EXECUTABLE npm)
find_program(NODE_EXECUTABLE node)
if(NOT NPM_EXECUTABLE OR NOT NODE_EXECUTABLE)
  message(FATAL_ERROR "Node.js and npm are needed to bundle the math and highlighting scripts: "
                      "run scripts/setup (it installs the nodejs and npm packages), then configure again.")
endif()

set(_js_source ${CMAKE_CURRENT_LIST_DIR}/js)
set(_js_build ${CMAKE_CURRENT_BINARY_DIR}/markdown-js)
set(_js_files package.json package-lock.json build.mjs source-patches.mjs engine-prelude.js math-entry.js
              highlight-entry.js)
foreach(_file IN LISTS _js_files)
  configure_file(${_js_source}/${_file} ${_js_build}/${_file} COPYONLY)
endforeach()

add_custom_command(
  OUTPUT ${_js_build}/node_modules/.package-lock.json
  COMMAND ${NPM_EXECUTABLE} ci --prefer-offline --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${_js_build}/node_modules/.package-lock.json
  DEPENDS ${_js_build}/package.json ${_js_build}/package-lock.json
  WORKING_DIRECTORY ${_js_build}
  COMMENT "Installing the pinned npm packages for the answer scripts"
  VERBATIM)

set(_bundles ${TARNWICK_SHARE_DIR}/tarnwick-math.js ${TARNWICK_SHARE_DIR}/tarnwick-highlight.js)
list(TRANSFORM _js_files PREPEND ${_js_build}/ OUTPUT_VARIABLE _js_inputs)
add_custom_command(
  OUTPUT ${_bundles}
  COMMAND ${NODE_EXECUTABLE} build.mjs ${TARNWICK_SHARE_DIR}
  DEPENDS ${_js_build}/node_modules/.package-lock.json ${_js_inputs}
  WORKING_DIRECTORY ${_js_build}
  COMMENT "Bundling MathJax and highlight.js for the answer view"
  VERBATIM)

add_custom_target(tarnwick_markdown_scripts DEPENDS ${_bundles})
