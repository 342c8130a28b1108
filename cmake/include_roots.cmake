# The include roots the build makes of links into src/, so that a game file reaches the engine's
# public headers and nothing else of it:
#  - RAGBRAWL_ENGINE_INCLUDE holds engine/<part>/<name>.h for every header of src/engine/ outside
#    an internal/ folder: what the engine's libraries publish;
#  - RAGBRAWL_GAME_INCLUDE holds a link to each folder of the game (cmake/layers.cmake's list):
#    what the game's libraries publish.
# The engine's own sources compile against src/ (their internal/ headers too), and so do the tests.
set(RAGBRAWL_ENGINE_INCLUDE ${PROJECT_BINARY_DIR}/include/engine_public)
set(RAGBRAWL_GAME_INCLUDE ${PROJECT_BINARY_DIR}/include/game)

file(GLOB_RECURSE engine_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/engine/*.h)
# Links left from headers since moved or gone: only links are removed, never what they point at.
file(GLOB_RECURSE old_links LIST_DIRECTORIES false ${RAGBRAWL_ENGINE_INCLUDE}/*)
foreach(link IN LISTS old_links)
  if(IS_SYMLINK ${link})
    file(REMOVE ${link})
  endif()
endforeach()
foreach(h IN LISTS engine_headers)
  if(h MATCHES "(^|/)internal/")
    continue()
  endif()
  get_filename_component(dir ${RAGBRAWL_ENGINE_INCLUDE}/${h} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${h} ${RAGBRAWL_ENGINE_INCLUDE}/${h} SYMBOLIC)
endforeach()

file(MAKE_DIRECTORY ${RAGBRAWL_GAME_INCLUDE})
foreach(dir IN LISTS RAGBRAWL_GAME_FOLDERS)
  if(IS_SYMLINK ${RAGBRAWL_GAME_INCLUDE}/${dir})
    file(REMOVE ${RAGBRAWL_GAME_INCLUDE}/${dir})
  endif()
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${dir} ${RAGBRAWL_GAME_INCLUDE}/${dir} SYMBOLIC)
endforeach()
