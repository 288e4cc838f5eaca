# korvane_layer(<target> <folder> [LINKS <targets>...])
# One static library per layer, built from every source in its folder, so adding a file needs no edit here.
function(korvane_layer target folder)
    cmake_parse_arguments(LAYER "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    if(NOT sources)
        # A layer without code yet still passes its dependencies on.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${LAYER_LINKS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS} PRIVATE korvane_warnings)
endfunction()

# korvane_test(<target> <folder> [LINKS <targets>...])
# One GoogleTest executable per tested layer, from every test file in tests/<folder>.
function(korvane_test target folder)
    cmake_parse_arguments(TEST "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${TEST_LINKS} korvane_test_support GTest::gmock_main korvane_warnings)
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=;TZ=UTC;QT_QPA_PLATFORM=offscreen")
endfunction()
