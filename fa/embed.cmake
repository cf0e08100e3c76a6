# Writes OUTPUT, a C++ source that holds each of the page's files in DIR as
# a character array, ended by a zero byte: page.html as pageHtml, page.css as
# pageCss, page.js as pageJs, state.js as pageStateJs,
# words.js as pageWordsJs and tree.js as pageTreeJs.
#   cmake -DOUTPUT=file.cpp -DDIR=fa -P embed.cmake
set(text "// Made at build time by fa/embed.cmake from the page's files: do not edit.\n")
foreach(pair "page.html=pageHtml" "page.css=pageCss" "page.js=pageJs" "state.js=pageStateJs" "words.js=pageWordsJs" "tree.js=pageTreeJs")
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 symbol)
  file(READ "${DIR}/${name}" hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND text "extern const char ${symbol}[];\nconst char ${symbol}[] = {\n${bytes}0x00};\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
