# Our own SVG symbols, compiled into the library as ":/conversation/symbols/<name>.svg".
file(GLOB tarnwick_symbol_files CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/icons/symbols ${CMAKE_CURRENT_SOURCE_DIR}/icons/symbols/*.svg)
list(TRANSFORM tarnwick_symbol_files PREPEND icons/symbols/)
qt_add_resources(tarnwick_conversation tarnwick_conversation_symbols
  PREFIX /conversation/symbols
  BASE icons/symbols
  FILES ${tarnwick_symbol_files})
