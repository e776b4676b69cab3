# libvterm ships no CMake package; finding it through find_package lets a
# configure hide it with -DCMAKE_DISABLE_FIND_PACKAGE_Vterm=ON, as any other.
# Gives Vterm_FOUND and the target Vterm::vterm.
find_path(VTERM_INCLUDE_DIR vterm.h)
find_library(VTERM_LIBRARY vterm)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Vterm REQUIRED_VARS VTERM_LIBRARY VTERM_INCLUDE_DIR)
if(Vterm_FOUND AND NOT TARGET Vterm::vterm)
  add_library(Vterm::vterm UNKNOWN IMPORTED)
  set_target_properties(Vterm::vterm PROPERTIES
    IMPORTED_LOCATION ${VTERM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${VTERM_INCLUDE_DIR})
endif()
