# What keeps a clean build quick on a two-core machine: every Qt library shares one precompiled header of
# the Qt classes, every test program shares one of Qt and GoogleTest, and programs link with lld where
# it is installed. Nothing here changes what is built: without a precompiled header (or with
# CMAKE_DISABLE_PRECOMPILE_HEADERS) the same sources compile, only slower.
#
# kestal_share_precompiled_headers() runs once, at the end of the top-level CMakeLists.txt, over every
# target of the tree, so targets added later need no line of their own.

# The headers most sources include. A precompiled header is only used where the macros it reads are
# defined as when it was made, so these read none that differs between targets (QTest does: it is left
# out).
set(KESTAL_QT_PRECOMPILED_HEADERS
    <algorithm> <array> <functional> <memory> <optional> <string> <vector>
    <QApplication> <QByteArray> <QCheckBox> <QCloseEvent> <QComboBox> <QCoreApplication> <QDir> <QFile>
    <QFileInfo> <QGroupBox> <QHash> <QLabel> <QLineEdit> <QList> <QListWidget> <QObject> <QPainter>
    <QPointer> <QProgressBar> <QPushButton> <QRadioButton> <QSqlQuery> <QString> <QStringList> <QTimer>
    <QVariant> <QVBoxLayout> <QWidget>)

# A precompiled header serves only objects compiled with the same -fPIC or -fPIE. Qt has every program
# that links it compiled with -fPIC, as libraries are, so Qt libraries and programs share one host.
# ccache does not see the header list that a precompiled header is made from (it comes through
# -Xclang -include), so it would hand back the header made from an older list: the hosts are compiled
# without it. Only the headers themselves and an empty file are compiled there.
function(kestal_compile_without_launcher)
    set_target_properties(${ARGN} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
endfunction()

function(kestal_make_precompiled_header_hosts)
    set(source ${CMAKE_BINARY_DIR}/precompiled_header_host.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Only here to build the shared precompiled headers.\n")

    add_library(kestal_qt_pch STATIC ${source})
    target_link_libraries(kestal_qt_pch PRIVATE Qt6::Core Qt6::Widgets Qt6::Sql)
    target_precompile_headers(kestal_qt_pch PRIVATE ${KESTAL_QT_PRECOMPILED_HEADERS})
    kestal_compile_without_launcher(kestal_qt_pch)

    if(TARGET kestal_test_main)
        set(main ${CMAKE_BINARY_DIR}/precompiled_header_test_host.cpp)
        file(CONFIGURE OUTPUT ${main} CONTENT "// Only here to build the tests' precompiled header.\nint main() { return 0; }\n")
        add_executable(kestal_test_pch ${main})
        target_link_libraries(kestal_test_pch PRIVATE kestal_test_main GTest::gmock)
        # The tests' failure messages print Qt values with it, so it comes with the header. QTest, whose
        # macros differ per folder, can come too: every test target is given the same values below. It
        # took a test file about two seconds to parse on its own.
        target_precompile_headers(kestal_test_pch PRIVATE ${KESTAL_QT_PRECOMPILED_HEADERS} <gtest/gtest.h>
            <QTest> ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
        kestal_compile_without_launcher(kestal_test_pch)
        # Qt's test library defines QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR per folder; the header
        # is only taken where they read the same, so the host and every test share one of each.
        kestal_let_targets_set_test_source_dir()
        set_target_properties(kestal_test_pch PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_BINARY_DIR}
            QT_TESTCASE_SOURCEDIR ${PROJECT_SOURCE_DIR}/tests)
    endif()
endfunction()

# Qt's test library takes QT_TESTCASE_BUILDDIR from a target property where one is set, but always takes
# QT_TESTCASE_SOURCEDIR from the target's own folder: it is given the same choice here.
function(kestal_let_targets_set_test_source_dir)
    get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    set(own_folder "$<TARGET_PROPERTY:SOURCE_DIR>")
    set(property "$<TARGET_PROPERTY:QT_TESTCASE_SOURCEDIR>")
    list(TRANSFORM definitions REPLACE "^QT_TESTCASE_SOURCEDIR=.*$"
        "QT_TESTCASE_SOURCEDIR=\"$<IF:$<BOOL:${property}>,${property},${own_folder}>\"")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
endfunction()

# Every target in `dir` and below it.
function(kestal_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        kestal_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether `target` compiles against QtWidgets: the Qt header is made with it, and serves only targets
# whose Qt macros match.
function(kestal_uses_qt_widgets target out)
    set(found FALSE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS libraries interface)
        if(library STREQUAL "Qt6::Widgets")
            set(found TRUE)
        elseif(library MATCHES "^(kestal|kivo)_" AND TARGET ${library} AND NOT library STREQUAL target)
            kestal_uses_qt_widgets(${library} found)
        endif()
        if(found)
            break()
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Qt libraries and programs take the Qt header; test code (it links kestal_test_main) takes the tests'
# header. Plain C++ targets (Sonaux) and targets without QtWidgets take none.
function(kestal_share_precompiled_headers)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    kestal_make_precompiled_header_hosts()
    kestal_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        if(target MATCHES "^kestal_(qt|test)_pch$")
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        get_target_property(own_header ${target} PRECOMPILE_HEADERS)
        if(own_header OR NOT libraries)
            continue()
        endif()
        if(TARGET kestal_test_pch AND "kestal_test_main" IN_LIST libraries)
            target_precompile_headers(${target} REUSE_FROM kestal_test_pch)
            set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_BINARY_DIR}
                QT_TESTCASE_SOURCEDIR ${PROJECT_SOURCE_DIR}/tests)
        elseif(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
            kestal_uses_qt_widgets(${target} widgets)
            if(widgets)
                target_precompile_headers(${target} REUSE_FROM kestal_qt_pch)
            endif()
        endif()
    endforeach()
endfunction()

# lld links the large test programs several times faster than the default linker.
function(kestal_use_fast_linker)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld KESTAL_HAVE_LLD)
    if(KESTAL_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endfunction()

# ccache caches a compile that uses a precompiled header only when told to trust the macros it was made
# with; a developer's ccache launcher gets that setting for this build alone.
function(kestal_let_ccache_use_precompiled_headers)
    foreach(language C CXX)
        set(launcher ${CMAKE_${language}_COMPILER_LAUNCHER})
        if(launcher MATCHES "ccache" AND NOT launcher MATCHES "CCACHE_SLOPPINESS")
            set(CMAKE_${language}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
                CCACHE_SLOPPINESS=pch_defines,time_macros ${launcher}
                PARENT_SCOPE)
        endif()
    endforeach()
endfunction()
