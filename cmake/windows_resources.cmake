# The Windows executable's resources: its icon, version information and manifest.
# Include at file scope (it enables RC), then call tovrin_add_windows_resources(<target>).
include_guard(DIRECTORY)
include(vendor)
enable_language(RC)

# The .ico is drawn at build time by a tool for the building machine: the cross-compiled
# drawing could not run there.
find_program(TOVRIN_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH
             DOC "C++ compiler of the building machine, for the tool that draws the icon")
if(NOT TOVRIN_HOST_CXX)
  message(FATAL_ERROR "No C++ compiler for the building machine (TOVRIN_HOST_CXX): the icon cannot be drawn")
endif()

set(TOVRIN_WINDOWS_ICON_SIZES 16 24 32 48 64 128 256)

function(tovrin_add_windows_resources target)
  set(src "${PROJECT_SOURCE_DIR}/src")
  set(here "${src}/windows_resources")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/windows_resources")
  set(tool_sources "${here}/make_icon.cpp" "${here}/icon_file.cpp" "${src}/core/draw/rgba_image.cpp")
  set(tool "${out}/tovrin_make_icon")
  set(icon "${out}/tovrin.ico")
  add_custom_command(OUTPUT "${tool}"
    COMMAND "${TOVRIN_HOST_CXX}" -std=c++20 -O2 "-I${src}" ${tool_sources} -o "${tool}"
    DEPENDS ${tool_sources} "${here}/icon_file.h" "${src}/core/draw/rgba_image.h"
    COMMENT "Building the icon tool for the building machine" VERBATIM)
  add_custom_command(OUTPUT "${icon}"
    COMMAND "${tool}" "${icon}" ${TOVRIN_WINDOWS_ICON_SIZES}
    DEPENDS "${tool}"
    COMMENT "Drawing tovrin.ico" VERBATIM)

  # 1.07 is 1,7,0,0 for the fixed fields; the strings keep the project's spelling.
  string(REGEX REPLACE "^0+([0-9])" "\\1" minor "${PROJECT_VERSION_MINOR}")
  set(parts "${PROJECT_VERSION_MAJOR}" "${minor}")
  foreach(part IN ITEMS "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
    string(REGEX REPLACE "^0+([0-9])" "\\1" part "${part}")
    if(part STREQUAL "")
      set(part 0)
    endif()
    list(APPEND parts "${part}")
  endforeach()
  list(JOIN parts "," TOVRIN_RC_VERSION_COMMAS)
  list(JOIN parts "." TOVRIN_RC_VERSION_DOTS)
  set(TOVRIN_RC_DESCRIPTION "Tovrin system toolbox")
  set(TOVRIN_RC_ICON "${icon}")
  set(TOVRIN_RC_MANIFEST "${out}/tovrin.manifest")
  configure_file("${here}/tovrin.manifest.in" "${TOVRIN_RC_MANIFEST}" @ONLY)
  configure_file("${here}/tovrin.rc.in" "${out}/tovrin.rc" @ONLY)
  # windres reports no dependencies of its own.
  set_source_files_properties("${out}/tovrin.rc" PROPERTIES OBJECT_DEPENDS "${icon};${TOVRIN_RC_MANIFEST}")
  target_sources(${target} PRIVATE "${out}/tovrin.rc")
endfunction()
