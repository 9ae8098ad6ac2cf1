# Writes the model catalog's C++ table from a tab-separated file.
# Usage: cmake -DINPUT=ModelCatalog.tsv -DOUTPUT=TarnwickModelCatalog.generated.cpp -P GenerateModelCatalog.cmake
# Columns: model case, display name, short label, tooltip, extended prompt-cache retention (true/false).
# The first line names the columns.

file(READ "${INPUT}" content)
if(content MATCHES ";")
  message(FATAL_ERROR "${INPUT}: semicolons would split CMake lists; leave them out")
endif()
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
list(POP_FRONT lines)

function(cpp_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "QStringLiteral(\"${text}\")" PARENT_SCOPE)
endfunction()

set(rows "")
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 5)
    message(FATAL_ERROR "${INPUT}: expected 5 tab-separated columns in: ${line}")
  endif()
  list(GET fields 0 model)
  list(GET fields 4 extendedRetention)
  if(NOT extendedRetention MATCHES "^(true|false)$")
    message(FATAL_ERROR "${INPUT}: the last column must be true or false in: ${line}")
  endif()
  list(GET fields 1 text)
  cpp_string("${text}" displayName)
  list(GET fields 2 text)
  cpp_string("${text}" shortLabel)
  list(GET fields 3 text)
  cpp_string("${text}" tooltip)
  string(APPEND rows "        { TarnwickModel::${model}, { ${displayName}, ${shortLabel}, ${tooltip}, ${extendedRetention} } },\n")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [=[
// Generated from ModelCatalog.tsv by GenerateModelCatalog.cmake; edit the table, not this file.
#include "model/TarnwickModelCatalog.h"

namespace tarnwick {

const std::map<TarnwickModel, TarnwickModelMetadata>& TarnwickModelCatalog::metadataByModel()
{
    static const std::map<TarnwickModel, TarnwickModelMetadata> table {
@rows@    };
    return table;
}

} // namespace tarnwick
]=])
