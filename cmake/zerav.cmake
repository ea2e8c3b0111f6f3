# Helpers shared by every folder's CMakeLists.

# zerav_library(NAME SOURCES... [LIBS libs...]): a static library of one folder,
# with the repository root on the include path and the project's warnings.
function(zerav_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${name} INTERFACE ZERAV_SOURCE_ROOT="${ZERAV_SOURCE_ROOT}")
    if(ARG_LIBS)
      target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZERAV_WARNINGS})
  target_compile_definitions(${name} PUBLIC ZERAV_SOURCE_ROOT="${ZERAV_SOURCE_ROOT}")
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# zerav_folder_sources(VAR DIR): every .cpp directly inside DIR.
function(zerav_folder_sources var dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()
