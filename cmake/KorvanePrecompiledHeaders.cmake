# KORVANE_PRECOMPILED_HEADERS: the outside headers that nearly every file includes (the standard
# library, nlohmann/json, Qt, GoogleTest) are parsed once per group of targets built with the same
# flags, instead of once per file. Only outside headers go in: editing one of the project's own headers
# rebuilds no more than it did without them. Build with OFF to check that each file includes what it uses.
option(KORVANE_PRECOMPILED_HEADERS "Precompile the outside headers most files include" ON)

set(KORVANE_PCH_STANDARD
    <algorithm> <array> <chrono> <cstddef> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <set> <stdexcept> <string> <string_view> <unordered_map> <utility> <vector>)
set(KORVANE_PCH_JSON <nlohmann/json.hpp>)
set(KORVANE_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
set(KORVANE_PCH_QT
    <QObject> <QString> <QStringList> <QPointer> <QTimer> <QUrl> <QCoreApplication> <QApplication>
    <QThreadPool> <QImage> <QPalette> <QPainter> <QPainterPath> <QKeyEvent> <QMouseEvent> <QWidget>
    <QFrame> <QLabel> <QPushButton> <QToolButton> <QLineEdit> <QMenu> <QListView> <QStackedWidget>
    <QProgressBar> <QStyledItemDelegate> <QVBoxLayout> <QHBoxLayout> <QCoroTask>)
set(KORVANE_PCH_QT_TEST <QTest> <QSignalSpy> <QAbstractItemModelTester> <QTemporaryDir>)

# GCC before 13 leaves the "#pragma GCC diagnostic" lines of a header out of its precompiled form, so
# the three warnings that libstdc++'s char_traits.h silences around its own string copies (known false
# positives once inlined) would fail the build. Those three stay off in precompiled targets there; a
# build with KORVANE_PRECOMPILED_HEADERS=OFF still reports them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set(KORVANE_PCH_LOST_PRAGMAS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# korvane_precompile_headers(<target> HEADERS <header>...)
# Gives <target> its own precompiled header of the given outside headers.
function(korvane_precompile_headers target)
    cmake_parse_arguments(PCH "" "" "HEADERS" ${ARGN})
    if(KORVANE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${PCH_HEADERS})
        target_compile_options(${target} PRIVATE ${KORVANE_PCH_LOST_PRAGMAS})
    endif()
endfunction()

# korvane_reuse_precompiled_headers(<target> <donor>)
# <target> uses <donor>'s precompiled header; both must be built with the same flags, and <target> with
# every definition <donor> has (the compiler refuses a mismatched one; -Winvalid-pch makes that fatal).
function(korvane_reuse_precompiled_headers target donor)
    if(KORVANE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${donor})
        target_compile_options(${target} PRIVATE ${KORVANE_PCH_LOST_PRAGMAS})
    endif()
endfunction()
