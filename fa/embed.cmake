# Writes OUTPUT, a C++ source that holds each of the page's files in DIR as
# a character array named after it (page.html: pageHtml), ended by a zero byte.
#   cmake -DOUTPUT=file.cpp -DDIR=fa -P embed.cmake
set(text "// Made at build time by fa/embed.cmake from the page's files: do not edit.\n")
foreach(name page.html page.css page.js)
  set(input "${DIR}/${name}")
  string(REGEX REPLACE "^page\\.(.)(.*)$" "\\1;\\2" parts "${name}")
  list(GET parts 0 first)
  list(GET parts 1 rest)
  string(TOUPPER "${first}" first)
  file(READ "${input}" hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND text "extern const char page${first}${rest}[];\nconst char page${first}${rest}[] = {\n${bytes}0x00};\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
