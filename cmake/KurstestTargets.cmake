# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the folders of src/ ask of their libraries and programs.

# Each library's include root holds a link to its own folder and nothing else, so a source
# sees the headers of its own layer and of the libraries it links, and an include of any
# other layer's header fails to compile. Called from the folder's own CMakeLists.txt.
function(kurstest_include_root target)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    set(root ${CMAKE_CURRENT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# What one operating system does is in a file of its own: for each NAME given, `target`
# builds NAME_win.cpp on Windows and NAME_posix.cpp elsewhere.
function(kurstest_platform_sources target)
    if(WIN32)
        list(TRANSFORM ARGN APPEND _win.cpp OUTPUT_VARIABLE sources)
    else()
        list(TRANSFORM ARGN APPEND _posix.cpp OUTPUT_VARIABLE sources)
    endif()
    target_sources(${target} PRIVATE ${sources})
endfunction()

# On Windows each program carries the icon and its version, for Explorer, the Start menu
# and the list of installed programs.
function(kurstest_windows_resource target description)
    if(WIN32)
        set(name ${target})
        set(icon ${PROJECT_SOURCE_DIR}/assets/kurstest.ico)
        configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in
            ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    endif()
endfunction()

# Fails the configuration when `target` links any of the libraries named after it, itself or
# through any library of ours. A library not defined yet cannot be walked: call it once
# every library is.
function(kurstest_refuse_link target)
    set(pending ${target})
    set(seen)
    while(NOT "${pending}" STREQUAL "")
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(items)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(items ${current} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS items interface)
            if(NOT item)
                continue() # an unset property
            endif()
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            if(item IN_LIST ARGN)
                message(FATAL_ERROR "${target} links ${item} through ${current}")
            endif()
            list(APPEND pending ${item})
        endforeach()
    endwhile()
endfunction()

# A library's Russian messages: translations/NAME_ru.ts, compiled by lrelease and built into
# the library under :/i18n, where its loadMessages() finds them. Debian's qt6-l10n-tools has
# lrelease, without the CMake package of the linguist tools.
function(kurstest_russian_messages target name description)
    find_program(KURSTEST_LRELEASE lrelease
        HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin REQUIRED)
    set(ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/${name}_ru.ts)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/${name}_ru.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/i18n
        COMMAND ${KURSTEST_LRELEASE} -silent ${ts} -qm ${qm}
        DEPENDS ${ts}
        COMMENT "Compiling the Russian messages of ${description}")
    qt_add_resources(${target} ${target}_i18n
        PREFIX "/i18n"
        BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n
        FILES ${qm})
endfunction()
