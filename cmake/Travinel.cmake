# travinel_subdirectories(<folders...>): adds the folders, in the order given. A listed
# folder without a CMakeLists.txt stops the configuration, and so does a folder below
# this one that has a CMakeLists.txt but was added by nobody: nothing is skipped
# without a word.
function(travinel_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} lists '${dir}', which has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
  set(_added "")
  set(_pending ${CMAKE_CURRENT_SOURCE_DIR})
  while(_pending)
    list(POP_FRONT _pending _dir)
    get_property(_subs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _added ${_subs})
    list(APPEND _pending ${_subs})
  endwhile()
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list IN LISTS _lists)
    get_filename_component(_dir ${_list} DIRECTORY)
    if(NOT _dir IN_LIST _added)
      message(FATAL_ERROR "${_dir} has a CMakeLists.txt but is not built: list it in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()

# travinel_sources(<var> [EXCLUDE <files...>]): every .cpp/.h of the current folder (not
# of sub folders), found again when files are added; the files named are left out.
function(travinel_sources var)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(${var} ${_src} PARENT_SCOPE)
endfunction()

# travinel_library(<target> [SHARED] LIBS <deps...>)
# Builds every .cpp/.h of the current folder (not of sub folders) into one target.
function(travinel_library target)
  cmake_parse_arguments(ARG "SHARED" "" "LIBS" ${ARGN})
  travinel_sources(_src)
  if(ARG_SHARED)
    add_library(${target} SHARED ${_src})
  else()
    add_library(${target} STATIC ${_src})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# travinel_test(<name> LIBS <deps...>): one GoogleTest program from every .cpp of the current folder.
function(travinel_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  travinel_sources(_src)
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock travinel_testsupport)
  target_compile_definitions(${name} PRIVATE TRAVINEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             TRAVINEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false"
               TIMEOUT 300)
endfunction()
