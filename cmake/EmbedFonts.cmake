# Writes the web page's fonts into a C++ source, so they arrive inside the
# program's code (no file system in the page, no second download):
#
#   cmake -DREGULAR=<ttf or empty> -DBOLD=<ttf or empty> -DOUT=<file.cpp> -P EmbedFonts.cmake
#
# A face left empty (fonttools missing when the faces are cut) becomes an
# empty span, and the page draws that text with the built-in face.
function(mg_embed_bytes file name out)
  if(file STREQUAL "" OR NOT EXISTS "${file}")
    set(${out} "const std::span<const std::uint8_t> ${name}{};\n" PARENT_SCOPE)
    return()
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Sixteen bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  set(${out} "const std::uint8_t ${name}Bytes[${size}] = {\n    ${bytes}\n};\nconst std::span<const std::uint8_t> ${name}{${name}Bytes, ${size}};\n" PARENT_SCOPE)
endfunction()

mg_embed_bytes("${REGULAR}" Regular regular)
mg_embed_bytes("${BOLD}" Bold bold)
set(text "// Written by cmake/EmbedFonts.cmake from the cut faces; not edited by hand.\n")
string(APPEND text "#include \"platform/hosts/web/WebFonts.h\"\n\nnamespace {\n${regular}${bold}}  // namespace\n\n")
string(APPEND text "std::span<const std::uint8_t> WebFonts::Face(FontStyle style) { return style == FontStyle::Bold ? Bold : Regular; }\n")
# Rewritten only when it changed, so an unchanged font compiles nothing again.
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
