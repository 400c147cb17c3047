# nlohmann-json (Debian: nlohmann-json3-dev), header-only, as the interface target vexor_json.
# The headers are copied into a folder of the build tree that holds nothing but nlohmann/, and
# that folder is the target's include directory: a cross build must not search /usr/include,
# whose C library headers would shadow the cross toolchain's own.
find_path(VEXOR_JSON_INCLUDE_DIR nlohmann/json.hpp
          PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH
          DOC "The folder holding nlohmann/json.hpp (Debian: nlohmann-json3-dev)")
if(NOT VEXOR_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev, or set "
                      "VEXOR_JSON_INCLUDE_DIR to the folder that holds nlohmann/")
endif()
set(VEXOR_JSON_COPY ${PROJECT_BINARY_DIR}/json-include)
# file(COPY) leaves files whose time stamps already match, so a reconfigure rebuilds nothing.
file(COPY ${VEXOR_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${VEXOR_JSON_COPY})
add_library(vexor_json INTERFACE)
target_include_directories(vexor_json SYSTEM INTERFACE ${VEXOR_JSON_COPY})
