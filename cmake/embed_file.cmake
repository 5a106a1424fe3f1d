# Run by the build (cmake -P): writes a C++ source holding the bytes of INPUT, answered by the
# function NAMESPACE::FUNCTION() as a std::string_view. For small files that are part of the
# executable (the MCP tool manifest, an icon); the generated source is compiled alone.
foreach(var INPUT OUTPUT NAMESPACE FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_file.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
cmake_path(GET INPUT FILENAME input_name)
file(WRITE "${OUTPUT}.new" "// Generated from ${input_name} by cmake/embed_file.cmake: do not edit.
#include <string_view>

namespace ${NAMESPACE} {
namespace {
constexpr unsigned char kEmbedded_${FUNCTION}[] = {
    ${bytes}
};
}  // namespace

std::string_view ${FUNCTION}() {
  return {reinterpret_cast<const char*>(kEmbedded_${FUNCTION}), sizeof kEmbedded_${FUNCTION}};
}

}  // namespace ${NAMESPACE}
")
# Rewritten only when it changed, so an unchanged file compiles nothing again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
