# Writes OUTPUT, a C++ source that holds files as character arrays: FILES is
# a list of SYMBOL=PATH, and each file becomes
#   extern const unsigned char SYMBOL[];   its bytes, then a zero byte
#   extern const std::size_t SYMBOLSize;   the number of its bytes
# A SYMBOL with no PATH (SYMBOL=) is empty; one with several, PATH|PATH|...,
# holds them one after the other.
#   cmake -DOUTPUT=file.cpp "-DFILES=pageHtml=page/page.html;pageCss=page/page.css" -P embed.cmake
set(text "// Made at build time by page/build/embed.cmake: do not edit.\n#include <cstddef>\n")
foreach(pair IN LISTS FILES)
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} symbol)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${pair}" ${at} -1 path)
  set(hex "")
  string(REPLACE "|" ";" parts "${path}")
  foreach(part IN LISTS parts)
    file(READ "${part}" more HEX)
    string(APPEND hex "${more}")
  endforeach()
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(APPEND text "extern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}Size;\n"
                     "const unsigned char ${symbol}[] = {\n${bytes}0x00};\nconst std::size_t ${symbol}Size = ${size};\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
