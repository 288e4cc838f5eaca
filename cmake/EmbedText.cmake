# cmake -DOUTPUT=<header> -DNAMES=<name;...> -DFILES=<file;...> -P EmbedText.cmake
# Writes a header with one std::string_view per file, its bytes spelled as a character array, so any
# text (quotes, backslashes, parentheses) embeds unchanged.
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
set(body "#pragma once\n\n#include <string_view>\n\nnamespace korvane::embedded {\n")
foreach(i RANGE ${last})
    list(GET NAMES ${i} name)
    list(GET FILES ${i} file)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR byteCount "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND body "\ninline constexpr char ${name}Bytes[] = {${bytes} '\\0'};\n")
    string(APPEND body "inline constexpr std::string_view ${name}(${name}Bytes, ${byteCount});\n")
endforeach()
string(APPEND body "\n} // namespace korvane::embedded\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
