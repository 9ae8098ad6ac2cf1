# Runs at install time: writes the launcher with the installed program's absolute path, quoted as
# the Desktop Entry specification asks. Expects DESKTOP_ENTRY_TEMPLATE.
get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(_exec "${_prefix}/bin/tarnwick")
if(_exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "\"" "\\\"" _exec "${_exec}")
  string(REPLACE "`" "\\`" _exec "${_exec}")
  string(REPLACE "$" "\\$" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
# The value is a string of the file format too: its backslashes are escaped once more.
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "%" "%%" TARNWICK_DESKTOP_EXEC "${_exec}")

set(_destination "$ENV{DESTDIR}${_prefix}/share/applications/tarnwick.desktop")
message(STATUS "Installing: ${_destination}")
configure_file("${DESKTOP_ENTRY_TEMPLATE}" "${_destination}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_destination}")
