# engine_module(<libname>): an object library of every .cpp file in the
# current folder and its subfolders. New files are picked up at the next build.
set(ENGINE_LINK_LIBS "" CACHE INTERNAL "")

function(engine_module name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} OBJECT ${srcs})
  target_compile_definitions(${name} PRIVATE ENGINE_BUILD)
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
  add_test(NAME ${name} COMMAND test_${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ENGINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ENGINE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
