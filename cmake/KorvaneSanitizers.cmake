# KORVANE_SANITIZE: every target, tests included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Undefined behaviour stops the program, so a test that meets it fails.
# KORVANE_FUZZ: the fuzz targets in tests/fuzz built with clang's libFuzzer and the same sanitizers.
option(KORVANE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KORVANE_FUZZ "Build the fuzz targets with libFuzzer, AddressSanitizer and UBSan (needs clang)" OFF)

set(KORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(KORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KORVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++, or use scripts/fuzz.sh)")
    endif()
    # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(${KORVANE_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=address,undefined)
elseif(KORVANE_SANITIZE)
    add_compile_options(${KORVANE_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

# Leaks inside third-party libraries that we cannot free are named, one by one, in the suppression file.
if(KORVANE_SANITIZE OR KORVANE_FUZZ)
    set(KORVANE_ASAN_OPTIONS "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1")
    list(APPEND KORVANE_TEST_ENVIRONMENT
        "ASAN_OPTIONS=${KORVANE_ASAN_OPTIONS}"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    # The runs under a window manager (the xcb platform) load system libraries that the offscreen runs
    # never do: reports raised inside one of them are suppressed by the library's name, one by one
    # (tests/sanitizers/asan-xcb.supp); the sanitizers.OwnOverflowProbe test shows ours still stop.
    set(KORVANE_XCB_ASAN_OPTIONS
        "${KORVANE_ASAN_OPTIONS}:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/asan-xcb.supp:print_suppressions=0")
endif()
