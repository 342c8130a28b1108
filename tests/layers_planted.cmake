cmake_minimum_required(VERSION 3.25)
# The layer check against includes planted in a small tree (tests/fixtures/layers/src): the tree
# as it is passes, and each include against cmake/layers.cmake, planted alone, fails with its line.
# Run by ctest: cmake -DFIXTURE=<fixture src> -DCHECKER=<check_layers.cmake> -DWORK=<dir> -P layers_planted.cmake

# file planted | what it includes | what the check must say
set(cases
  "bodies/planted.cpp|fighter/fighter.h|bodies may use only"
  "fighter/planted.cpp|match/match.h|fighter may use only"
  "engine/physics/planted.cpp|engine/anim/animator.h|engine/physics may use only the engine folders"
  "match/planted.cpp|engine/core/internal/files.h|includes the engine's private"
)

function(run_check tree out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  # CMake wraps a long message: one line of words again.
  string(REGEX REPLACE "[ \t\n]+" " " text "${o}${e}")
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURE}/" DESTINATION "${WORK}/clean")
run_check("${WORK}/clean" rc text)
if(NOT rc EQUAL 0)
  list(APPEND failures "the clean tree fails:\n${text}")
endif()
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 said)
  string(MAKE_C_IDENTIFIER "${file}" name)
  set(tree "${WORK}/${name}")
  file(COPY "${FIXTURE}/" DESTINATION "${tree}")
  file(WRITE "${tree}/${file}" "#include \"${include}\"\n")
  run_check("${tree}" rc text)
  if(rc EQUAL 0)
    list(APPEND failures "${file} including \"${include}\" passed the check")
  elseif(NOT text MATCHES "src/${file}: [^\"]*\"${include}\"")
    list(APPEND failures "${file} including \"${include}\" failed without naming it:\n${text}")
  elseif(NOT text MATCHES "${said}")
    list(APPEND failures "${file} including \"${include}\" failed, but not saying \"${said}\":\n${text}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases n)
message(STATUS "the clean tree passes; each of the ${n} planted includes fails")
