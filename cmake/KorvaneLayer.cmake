# KORVANE_UNITY_BUILD: each library and each GoogleTest program compiles its sources in batches, one
# file including several, so the headers they share are read and their inline code compiled once per
# batch rather than once per file. Names local to a file (anonymous namespaces, statics) must therefore
# differ within a target. Whole-target batches (KORVANE_UNITY_BATCH_SIZE=0) show every such clash at once.
set(KORVANE_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch in the unity build (0: one batch per library)")

# korvane_unity_build(<target>)
function(korvane_unity_build target)
    if(KORVANE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVANE_UNITY_BATCH_SIZE})
        # GCC takes the included sources for headers and warns whenever one of their types holds a
        # type local to the file (a coroutine frame holding an anonymous-namespace type, say), which
        # is harmless in a file compiled alone; the ordinary build still reports it.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# korvane_layer(<target> <folder> [LINKS <targets>...])
# One static library per layer, built from every source in its folder, so adding a file needs no edit here.
# Position-independent, since the window application's shared library links them too.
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
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS} PRIVATE korvane_warnings)
    korvane_unity_build(${target})
endfunction()

# korvane_test(<target> <folder> [LINKS <targets>...])
# Every test runs with a fixed locale and time zone, and with the store hosts pointed at a closed
# loopback port, so that nothing a test starts can reach the internet; any transfer to another host
# fails at once (KORVANE_LOOPBACK_ONLY) instead of waiting on a name lookup.
set(KORVANE_TEST_ENVIRONMENT
    "LANG=en_US.UTF-8;LC_ALL=;LC_TIME=;LC_NUMERIC=;LC_MONETARY=;LC_PAPER=;TZ=UTC;QT_QPA_PLATFORM=offscreen;KORVANE_SEARCH_URL=http://127.0.0.1:9;KORVANE_WEB_URL=http://127.0.0.1:9;KORVANE_PRICE_DATA_URL=http://127.0.0.1:9;KORVANE_UPDATE_FEED_URL=http://127.0.0.1:9/feed.json;KORVANE_LOOPBACK_ONLY=1")

# One GoogleTest executable per tested layer, from every test file in tests/<folder>.
function(korvane_test target folder)
    cmake_parse_arguments(TEST "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    korvane_unity_build(${target})
    target_link_libraries(${target} PRIVATE ${TEST_LINKS} korvane_test_support GTest::gmock_main korvane_warnings)
    # The first test executable precompiles the headers for all of them; the support library cannot,
    # since the compiler refuses a precompiled header made with definitions (its own) that a user lacks.
    get_property(donor GLOBAL PROPERTY KORVANE_GTEST_PCH_DONOR)
    if(donor)
        korvane_reuse_precompiled_headers(${target} ${donor})
    else()
        korvane_precompile_headers(${target} HEADERS ${KORVANE_PCH_STANDARD} ${KORVANE_PCH_JSON} ${KORVANE_PCH_GTEST})
        set_property(GLOBAL PROPERTY KORVANE_GTEST_PCH_DONOR ${target})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    # Set on the discovered tests by a script of our own that ctest reads after theirs: passed through
    # the discovery's PROPERTIES, the list would lose its separators and the tests would get LANG alone.
    set(environment_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
    file(WRITE ${environment_script} "if(${target}_TESTS)\n"
        "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${KORVANE_TEST_ENVIRONMENT}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_script})
endfunction()

# The time limit of a Qt test class, or of one of its functions run again: more than three times what the
# slowest class takes with the other tests beside it on a loaded machine, so that a slow run fails with its
# reason rather than at the limit. Runs under a window manager add the time to start their desktop.
set(KORVANE_QT_TEST_TIMEOUT 300)

# The command that runs the Qt test program of <folder>, inside a private session bus of our own
# configuration (it starts no installed service, such as a notification daemon) when dbus-run-session
# is there.
function(korvane_qt_test_program folder result)
    find_program(DBUS_RUN_SESSION dbus-run-session)
    if(DBUS_RUN_SESSION)
        set(${result} ${DBUS_RUN_SESSION} --config-file=${CMAKE_SOURCE_DIR}/tests/support/session-bus.conf --
            $<TARGET_FILE:korvane_${folder}_tests> PARENT_SCOPE)
    else()
        set(${result} $<TARGET_FILE:korvane_${folder}_tests> PARENT_SCOPE)
    endif()
endfunction()

# korvane_qt_tests(<folder> [LINKS <targets>...])
# One Qt Test program per folder, korvane_<folder>_tests, built from every test file in tests/<folder>
# (one screen or feature each): linking the window library once per folder rather than once per file
# saves most of the link work. Each test class is still its own ctest entry, <folder>.<class>, run in a
# process of its own (the program's first argument names the class) on the offscreen platform with a
# fixed locale, with its own temporary XDG folders. A private session bus is started around each run
# when dbus-run-session is there, so no test talks to the desktop's real notification service; its
# configuration of our own starts no installed service on it either.
function(korvane_qt_tests folder)
    cmake_parse_arguments(TEST "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*Test.cpp)
    if(NOT sources)
        return()
    endif()
    set(target korvane_${folder}_tests)
    add_executable(${target} ${sources})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE ${TEST_LINKS} korvane_qt_test_support Qt6::Test korvane_warnings)
    korvane_reuse_precompiled_headers(${target} korvane_qt_test_support)
    # Its moc file is empty (each test's own moc output is included by the test file): loading the
    # precompiled header would cost more than compiling it.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    korvane_qt_test_program(${folder} program)
    # The class is named after its file (KORVANE_QTEST_MAIN(<file name>)); the program refuses a name
    # it does not know, so a mismatch fails its test rather than going unnoticed.
    foreach(source ${sources})
        get_filename_component(name ${source} NAME_WE)
        add_test(NAME ${folder}.${name} COMMAND ${program} ${name})
        set_tests_properties(${folder}.${name} PROPERTIES
            TIMEOUT ${KORVANE_QT_TEST_TIMEOUT}
            ENVIRONMENT "${KORVANE_TEST_ENVIRONMENT}")
    endforeach()
endfunction()

# korvane_qt_test_at_scale(<folder> <class> <function> <scale>)
# Runs one test function of a Qt test class again with the screen scaled (QT_SCALE_FACTOR), where
# text and layouts round otherwise, as the test <folder>.<class>.<function>@<scale>x.
function(korvane_qt_test_at_scale folder class function scale)
    korvane_qt_test_program(${folder} program)
    set(name ${folder}.${class}.${function}@${scale}x)
    add_test(NAME ${name} COMMAND ${program} ${class} ${function})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${KORVANE_QT_TEST_TIMEOUT}
        ENVIRONMENT "${KORVANE_TEST_ENVIRONMENT};QT_SCALE_FACTOR=${scale}")
endfunction()

# korvane_qt_test_on_two_screens(<folder> <class> <function>)
# Runs one test function again on the offscreen platform with two screens side by side
# (tests/support/two-screens.json), as <folder>.<class>.<function>@two-screens.
function(korvane_qt_test_on_two_screens folder class function)
    korvane_qt_test_program(${folder} program)
    set(name ${folder}.${class}.${function}@two-screens)
    set(environment ${KORVANE_TEST_ENVIRONMENT})
    list(TRANSFORM environment REPLACE "^QT_QPA_PLATFORM=.*"
         "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/two-screens.json")
    add_test(NAME ${name} COMMAND ${program} ${class} ${function})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${KORVANE_QT_TEST_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()

# korvane_qt_test_functions(<folder> <class> <result>)
# The test functions of tests/<folder>/<class>.cpp, as its private slots declare them (`void name()` on
# a line of its own), less the set-up and clean-up ones and the data functions.
function(korvane_qt_test_functions folder class result)
    set(source ${CMAKE_SOURCE_DIR}/tests/${folder}/${class}.cpp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} lines REGEX "^    void [A-Za-z0-9]+\\(\\)$")
    set(functions "")
    foreach(line ${lines})
        string(REGEX REPLACE "^    void ([A-Za-z0-9]+)\\(\\)$" "\\1" function "${line}")
        if(NOT function MATCHES "^(init|cleanup|initTestCase|cleanupTestCase)$" AND NOT function MATCHES "_data$")
            list(APPEND functions ${function})
        endif()
    endforeach()
    set(${result} ${functions} PARENT_SCOPE)
endfunction()

# korvane_window_manager_environment(<result>)
# The test environment of a run on the xcb platform under a window manager: the offscreen runs' own,
# with the platform and, in the sanitizer build, the options that suppress what the xcb libraries raise.
function(korvane_window_manager_environment result)
    set(environment ${KORVANE_TEST_ENVIRONMENT})
    list(TRANSFORM environment REPLACE "^QT_QPA_PLATFORM=.*" "QT_QPA_PLATFORM=xcb")
    if(KORVANE_XCB_ASAN_OPTIONS)
        list(TRANSFORM environment REPLACE "^ASAN_OPTIONS=.*" "ASAN_OPTIONS=${KORVANE_XCB_ASAN_OPTIONS}")
    endif()
    set(${result} ${environment} PARENT_SCOPE)
endfunction()

# korvane_qt_test_with_window_manager(<folder> <class> <function> [SCREEN <width>x<height>] [SCALE <factor>]
#                                     [FRAMES none|tall] [MANAGER_LATER] [TRAY])
# Runs one test function (or the whole class, for an empty function) again on a display of its own
# with a window manager (tests/support/with-window-manager.sh: Xvfb and openbox, on the xcb platform),
# where frames, placement, stacking and activation are real, as <folder>.<class>.<function>@wm-<screen>
# (then -<factor>x when scaled, -frames-<kind> with other frames than openbox's own, -manager-later
# when openbox starts only once the test asks for it, -tray with a system tray beside openbox),
# labelled "window-manager". Each run has its own display, so that they run in parallel; without Xvfb,
# openbox (or trayer, for TRAY) the test is reported as skipped.
function(korvane_qt_test_with_window_manager folder class function)
    cmake_parse_arguments(RUN "MANAGER_LATER;TRAY" "SCREEN;SCALE;FRAMES" "" ${ARGN})
    if(NOT RUN_SCREEN)
        set(RUN_SCREEN 1440x900)
    endif()
    if(NOT RUN_FRAMES)
        set(RUN_FRAMES standard)
    endif()
    korvane_qt_test_program(${folder} program)
    set(name ${folder}.${class})
    if(function)
        string(APPEND name .${function})
    endif()
    string(APPEND name @wm-${RUN_SCREEN})
    korvane_window_manager_environment(environment)
    if(RUN_SCALE)
        string(APPEND name -${RUN_SCALE}x)
        list(APPEND environment QT_SCALE_FACTOR=${RUN_SCALE})
    endif()
    set(options --screen ${RUN_SCREEN} --frames ${RUN_FRAMES})
    if(NOT RUN_FRAMES STREQUAL "standard")
        string(APPEND name -frames-${RUN_FRAMES})
    endif()
    if(RUN_MANAGER_LATER)
        string(APPEND name -manager-later)
        list(APPEND options --manager-later)
    endif()
    if(RUN_TRAY)
        string(APPEND name -tray)
        list(APPEND options --tray)
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-window-manager.sh ${options} ${program} ${class} ${function})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${KORVANE_QT_TEST_TIMEOUT}
        ENVIRONMENT "${environment}"
        LABELS window-manager
        SKIP_RETURN_CODE 77)
endfunction()
