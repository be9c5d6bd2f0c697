# cmake -DINPUT=bundle.pem -DOUTPUT=file.cpp -P embed-root-certificates.cmake
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR length "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
# One line per 32 bytes keeps the generated file readable by editors and compilers alike.
string(REGEX REPLACE "(('[^']+',){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.\n"
  "#include \"framework/root_certificates.h\"\n\n"
  "namespace warderlyn::framework {\nnamespace {\nconstexpr char kBundle[${length} + 1] = {\n"
  "${bytes}'\\0'};\n}  // namespace\n\n"
  "std::string_view root_certificates() { return {kBundle, ${length}}; }\n\n"
  "}  // namespace warderlyn::framework\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
