# The game client as one library, zerav_client: every .cpp found at any depth under each client
# folder that exists (scripts, art, ui, vfx, vfx_hd, audio). A new client folder or file joins by
# being there; nothing to list. Programs of their own (vfx_hd/preview, files named main.cpp) are
# left out and built by the folder that holds them.
#
# A client folder may still hold a CMakeLists.txt for what the gathering cannot express (a
# program, an extra library): it is added after zerav_client exists and may link against it.
set(ZERAV_CLIENT_FOLDERS scripts art ui vfx vfx_hd audio)

set(ZERAV_CLIENT_SOURCES "")
foreach(folder ${ZERAV_CLIENT_FOLDERS})
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(src ${srcs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(rel MATCHES "^vfx_hd/preview/" OR rel MATCHES "(^|/)main\\.cpp$")
      continue()
    endif()
    list(APPEND ZERAV_CLIENT_SOURCES ${src})
  endforeach()
endforeach()

zerav_library(zerav_client SOURCES ${ZERAV_CLIENT_SOURCES} LIBS zerav_engine zerav_shared)

foreach(folder ${ZERAV_CLIENT_FOLDERS})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder})
  endif()
endforeach()
