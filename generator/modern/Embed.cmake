# cmake -DINPUTS="a.css;b.js" -DNAMES="kA;kB" -DOUTPUT=header.h -P Embed.cmake
# Writes a header that holds each input file as a string constant, byte for byte.
set(text "// Made at build time from the files in generator/modern/; edit those.\n#pragma once\n\n#include <string_view>\n\nnamespace modern_assets {\n")
foreach(input name IN ZIP_LISTS INPUTS NAMES)
  file(READ "${input}" content)
  # One line: the checker of pages hashes an inline script or style of several lines otherwise
  # than browsers do. Comment lines go, and every line break with the indentation after it
  # becomes a space, which the files are written to allow (no line ends inside a statement that
  # a line break would end, and no comment follows code on its line).
  string(REGEX REPLACE "^[ \t]*//[^\n]*\n" "" content "${content}")
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" content "${content}")
  string(REGEX REPLACE "\n[ \t]*" " " content "${content}")
  string(STRIP "${content}" content)
  if(content MATCHES "\\)quorvel_asset\"")
    message(FATAL_ERROR "${input} holds the end of the raw string that embeds it")
  endif()
  string(APPEND text "\ninline constexpr std::string_view ${name} = R\"quorvel_asset(${content})quorvel_asset\";\n")
endforeach()
string(APPEND text "\n}  // namespace modern_assets\n")
# Written only when changed, so that a rebuild of the script alone recompiles what needs it.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
