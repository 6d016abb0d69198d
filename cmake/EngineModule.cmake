# engine_module(<libname> [USES <module>...]): an object library of every .cpp
# file in the current folder and its subfolders. New files are picked up at
# the next build. USES names the modules (folders, such as script/compiler)
# that this module builds on; it may include those and what they may use.
# Each must lie below this module in ENGINE_MODULES (ARCHITECTURE.md);
# scripts/check-modules.sh holds every include to the same lists.
function(engine_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  file(RELATIVE_PATH self ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(FIND ENGINE_MODULES ${self} selfRank)
  foreach(m ${arg_USES})
    list(FIND ENGINE_MODULES ${m} rank)
    if(rank LESS 0)
      message(FATAL_ERROR "${self}: USES names ${m}, which is not a module")
    elseif(NOT rank LESS selfRank)
      message(FATAL_ERROR "${self}: USES names ${m}, which is not below ${self} in the module order")
    endif()
  endforeach()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} OBJECT ${srcs})
  target_compile_definitions(${name} PRIVATE ENGINE_BUILD)
  # A module's files are compiled eight to a unit: they parse the same engine
  # headers and instantiate the same templates, once per eight files instead
  # of once per file. Reports of the compiler and the sanitizers still name
  # each file and line. A file whose helpers clash with a neighbour's
  # (anonymous namespaces are shared within a unit) is named in
  # cmake/CompiledAlone.cmake and compiled on its own.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A type from an anonymous namespace in an included file is then the normal
  # case, not a mistake.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_property(TARGET ${name} PROPERTY ENGINE_USES ${arg_USES})
endfunction()

# compile_alone(<folder> <files...>): the files, named from <folder>, are left
# out of their target's batches of eight and compiled on their own. The
# property belongs to the folder whose CMakeLists.txt makes the target, the
# nearest one above each file.
function(compile_alone base)
  foreach(f ${ARGN})
    get_filename_component(dir ${base}/${f} DIRECTORY)
    while(NOT EXISTS ${dir}/CMakeLists.txt)
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    set_source_files_properties(${base}/${f} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# engine_link(<libs...>): external libraries the engine library links.
function(engine_link)
  set(ENGINE_LINK_LIBS ${ENGINE_LINK_LIBS} ${ARGN} CACHE INTERNAL "")
endfunction()

# engine_test(<module>): one GoogleTest binary for tests/<module>.
function(engine_test name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE engine test_support GTest::gtest GTest::gmock)
  # Test sources are mostly expanded assertion macros: optimising them costs
  # more than half of the build's compile time and buys the tests nothing,
  # as the engine they exercise keeps its own optimisation.
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  # The undefined-behaviour checks watch the engine the tests drive, which
  # keeps them; in the test files themselves they cost a quarter of the
  # compile time and check only assertion code. Line tables are all the
  # sanitizers' reports need from them.
  if(ENGINE_SANITIZE)
    target_compile_options(test_${name} PRIVATE -fno-sanitize=undefined -g1)
  endif()
  # Each test file instantiates the same assertion and printer templates and
  # parses the same headers; compiled eight to a unit, they are done once per
  # eight files, which more than halves the tests' compile time. Failure
  # messages and sanitizer reports still name the test's own file and line.
  # A file whose helpers clash with a neighbour's (anonymous namespaces are
  # shared within a unit) is listed in tests/CMakeLists.txt to compile alone.
  # A type from an anonymous namespace in an included file is the normal case
  # here, not a mistake.
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(test_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  add_test(NAME ${name} COMMAND test_${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ENGINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ENGINE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
