cmake_minimum_required(VERSION 3.25)
# Checks the one-way layering of the sources, by what each #include names:
#  - a game file (every folder of src/ but engine/, whatever its name, new ones too) includes the
#    C++ standard library and headers of ours only: the game's, and the engine's public ones;
#  - an engine public header (src/engine/..., not under an internal/ folder) includes the standard
#    library and other engine public headers only, so no library header reaches the game by it;
#  - an engine source or internal header never includes a game header or climbs out with "../";
#  - a game folder includes only its own headers and those of the folders its row of
#    cmake/layers.cmake names, and likewise an engine folder (src/engine/<part>/) the engine
#    folders its row names; a folder missing from the table is a problem of its own.
# Quoted names resolve as the compiler resolves them: beside the including file, then from src/.
# Run by ctest: cmake -DSOURCE_DIR=<src> [-DLAYERS=<table>] -P check_layers.cmake

# The C++20 standard library, C compatibility headers included (<cstdio>, not <stdio.h>).
set(std_headers
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
  locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
set(source_ext "\\.(h|hh|hpp|hxx|inl|inc|ipp|c|cc|cpp|cxx)$")

if(NOT LAYERS)
  set(LAYERS "${CMAKE_CURRENT_LIST_DIR}/layers.cmake")
endif()
include("${LAYERS}")

cmake_path(ABSOLUTE_PATH SOURCE_DIR NORMALIZE OUTPUT_VARIABLE src)
string(REGEX REPLACE "/$" "" src "${src}")
set(engine_dir "${src}/engine")

# Every source file under src/, sorted into the layer it belongs to.
file(GLOB_RECURSE all_files LIST_DIRECTORIES false "${src}/*")
set(game_files "")
set(engine_public "")
set(engine_private "")
foreach(f IN LISTS all_files)
  if(NOT f MATCHES "${source_ext}")
    continue()
  endif()
  if(f MATCHES "^${engine_dir}/")
    if(f MATCHES "/internal/" OR NOT f MATCHES "\\.(h|hh|hpp|hxx)$")
      list(APPEND engine_private "${f}")
    else()
      list(APPEND engine_public "${f}")
    endif()
  else()
    list(APPEND game_files "${f}")
  endif()
endforeach()

# Where a quoted include lands: beside the including file, then from src/; "" when neither.
function(resolve_include file name out)
  get_filename_component(dir "${file}" DIRECTORY)
  foreach(base "${dir}" "${src}")
    cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE candidate)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(${out} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The folder a file of src/ sits in, as the table names it: "fighter" for src/fighter/...,
# "engine/physics" for src/engine/physics/...; "" for a file at src/ or src/engine/ itself.
function(folder_of file out)
  file(RELATIVE_PATH rel "${src}" "${file}")
  set(f "")
  if(rel MATCHES "^engine/([^/]+)/")
    set(f "engine/${CMAKE_MATCH_1}")
  elseif(NOT rel MATCHES "^engine/" AND rel MATCHES "^([^/]+)/")
    set(f "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${f}" PARENT_SCOPE)
endfunction()

# Whether folder `from` may include a header of folder `to`, by the table; "" when it may,
# else why not.
function(order_check from to out)
  set(why "")
  if(from STREQUAL "" OR to STREQUAL "" OR from STREQUAL to)
  elseif(from MATCHES "^engine/(.+)" )
    set(part "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^engine/" "" to_part "${to}")
    if(NOT part IN_LIST RAGBRAWL_ENGINE_FOLDERS)
      set(why "the engine folder ${part} is not in cmake/layers.cmake (RAGBRAWL_ENGINE_FOLDERS)")
    elseif(to MATCHES "^engine/" AND NOT to_part IN_LIST RAGBRAWL_ENGINE_USES_${part})
      string(REPLACE ";" " " uses "${RAGBRAWL_ENGINE_USES_${part}}")
      set(why "engine/${part} may use only the engine folders [${uses}] (cmake/layers.cmake)")
    endif()
  elseif(NOT to MATCHES "^engine/")
    if(NOT from IN_LIST RAGBRAWL_GAME_FOLDERS)
      set(why "the game folder ${from} is not in cmake/layers.cmake (RAGBRAWL_GAME_FOLDERS)")
    elseif(NOT to IN_LIST RAGBRAWL_GAME_USES_${from})
      string(REPLACE ";" " " uses "${RAGBRAWL_GAME_USES_${from}}")
      set(why "${from} may use only [${uses}] of the game's folders (cmake/layers.cmake)")
    endif()
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

set(problems "")
# Checks one file's includes; kind is game, public (an engine public header) or engine.
function(check_file f kind)
  file(RELATIVE_PATH rel "${src}" "${f}")
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    # A ';' in a line splits it in the list; the pieces after it are no includes.
    if(NOT line MATCHES "^[ \t]*#[ \t]*include")
      continue()
    endif()
    set(why "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(inc "${CMAKE_MATCH_1}")
      if(NOT kind STREQUAL "engine" AND NOT inc IN_LIST std_headers)
        if(kind STREQUAL "game")
          set(why "game file includes <${inc}>, which is not the C++ standard library (library headers stay in the engine)")
        else()
          set(why "engine public header includes <${inc}>, which is not the C++ standard library (it would reach the game)")
        endif()
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      resolve_include("${f}" "${inc}" target)
      if(inc MATCHES "(^|/)\\.\\./")
        set(why "includes \"${inc}\": no \"../\", name headers from src/")
      elseif(NOT target)
        # The engine's sources may include what the build writes (engine_parts.inc).
        if(NOT kind STREQUAL "engine")
          set(why "includes \"${inc}\", which is no file of src/ (library headers go in <>, and only in the engine)")
        endif()
      elseif(target MATCHES "^${engine_dir}/")
        if(NOT kind STREQUAL "engine" AND (target MATCHES "/internal/" OR NOT target MATCHES "\\.(h|hh|hpp|hxx)$"))
          file(RELATIVE_PATH trel "${src}" "${target}")
          set(why "includes the engine's private \"${trel}\"")
        endif()
      elseif(NOT kind STREQUAL "game")
        file(RELATIVE_PATH trel "${src}" "${target}")
        set(why "engine file includes the game's \"${trel}\"")
      endif()
      if(NOT why AND target)
        folder_of("${f}" from)
        folder_of("${target}" to)
        order_check("${from}" "${to}" order_why)
        if(order_why)
          set(why "includes \"${inc}\": ${order_why}")
        endif()
      endif()
    elseif(NOT kind STREQUAL "engine")
      # A macro naming the header (FreeType's FT_FREETYPE_H): a library's way, so engine only.
      string(STRIP "${line}" shown)
      set(why "an include the check cannot read: ${shown}")
    endif()
    if(why)
      list(APPEND problems "src/${rel}: ${why}")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

foreach(f IN LISTS game_files)
  check_file("${f}" game)
endforeach()
foreach(f IN LISTS engine_public)
  check_file("${f}" public)
endforeach()
foreach(f IN LISTS engine_private)
  check_file("${f}" engine)
endforeach()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "layering broken:\n${text}")
endif()
list(LENGTH game_files ng)
list(LENGTH engine_public np)
list(LENGTH engine_private ne)
message(STATUS "layering holds: ${ng} game files, ${np} engine public headers, ${ne} engine sources and private headers")
