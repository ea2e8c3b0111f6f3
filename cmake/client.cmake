# The game client: one static library per client folder (zerav_client_<folder>: every .cpp found
# at any depth under it), each linking only the engine parts, the rules and the client folders
# below it, in the order of ARCHITECTURE.md: audio and art lowest (art may use audio), ui above
# them, vfx above art, scripts on top. cmake/layers.cmake checks these links against that order
# and every include against these links. zerav_client gathers them all, as zerav_engine does.
#
# A new file joins its folder's library by being there; nothing to list. Programs of their own
# (vfx_hd/preview, files named main.cpp) are left out and built by the folder that holds them.
# A client folder may still hold a CMakeLists.txt for what the gathering cannot express (a
# program, an extra library): it is added after the libraries exist and may link against them.
add_library(zerav_client INTERFACE)
set(ZERAV_CLIENT_FOLDERS "")

# zerav_client_folder(FOLDER LIBS libs...): the library of one client folder, if it exists.
function(zerav_client_folder folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(kept "")
  foreach(src ${srcs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(rel MATCHES "^vfx_hd/preview/" OR rel MATCHES "(^|/)main\\.cpp$")
      continue()
    endif()
    list(APPEND kept ${src})
  endforeach()
  # A folder may link a client folder that does not exist (yet).
  set(libs "")
  foreach(lib ${ARG_LIBS})
    if(TARGET ${lib} OR NOT lib MATCHES "^zerav_client_")
      list(APPEND libs ${lib})
    endif()
  endforeach()
  zerav_library(zerav_client_${folder} SOURCES ${kept} LIBS ${libs})
  target_link_libraries(zerav_client INTERFACE zerav_client_${folder})
  set(ZERAV_CLIENT_FOLDERS ${ZERAV_CLIENT_FOLDERS} ${folder} PARENT_SCOPE)
endfunction()

zerav_client_folder(audio LIBS zerav_core zerav_audio zerav_shared)
zerav_client_folder(art LIBS zerav_core zerav_render zerav_anim zerav_import zerav_ui zerav_shared
       zerav_client_audio)
zerav_client_folder(ui
  LIBS zerav_core zerav_render zerav_input zerav_ui zerav_audio zerav_shared zerav_client_art
       zerav_client_audio)
zerav_client_folder(vfx LIBS zerav_core zerav_render zerav_client_art)
zerav_client_folder(vfx_hd LIBS zerav_core zerav_render zerav_client_art zerav_client_vfx)
zerav_client_folder(scripts
  LIBS zerav_engine zerav_shared zerav_client_audio zerav_client_art zerav_client_ui
       zerav_client_vfx zerav_client_vfx_hd)

# The title screen and the main scene show the version.
foreach(folder ui scripts)
  if(TARGET zerav_client_${folder})
    target_compile_definitions(zerav_client_${folder} PRIVATE ZERAV_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

foreach(folder ${ZERAV_CLIENT_FOLDERS})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder})
  endif()
endforeach()
