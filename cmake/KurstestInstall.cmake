# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What data/CMakeLists.txt asks of the installed files.

include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

# The compiler's version notes are of no use in an installed program; Debian drops them too.
function(kurstest_drop_comments component)
    if(NOT CMAKE_OBJCOPY)
        return()
    endif()
    install(CODE "foreach(program ${ARGN})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    endforeach()" COMPONENT ${component})
endfunction()

# The program's icon in every size of the hicolor theme, under the name a menu entry gives.
function(kurstest_install_icon name component)
    foreach(size 16 24 32 48 64 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/kurstest-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${name}.png COMPONENT ${component})
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/assets/kurstest.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${name}.svg COMPONENT ${component})
endfunction()

# A program's menu entry NAME.desktop, made from NAME.desktop.in of the calling folder with
# its @VARIABLES@, its AppStream data NAME.metainfo.xml, and its icon, all in one component.
function(kurstest_install_entry name component)
    configure_file(${name}.desktop.in ${name}.desktop @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${component})
    install(FILES ${name}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT ${component})
    kurstest_install_icon(${name} ${component})
endfunction()

# Manual pages and changelogs go in compressed, as Debian keeps them: with no name or time
# in the header, so that every build gives the same bytes. `source` is in the calling
# folder, `output` in its build folder; the output joins the list kurstest_compressed, for
# a target of the same folder to build.
function(kurstest_gzip source output)
    cmake_path(ABSOLUTE_PATH source)
    cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    cmake_path(GET output PARENT_PATH folder)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${GZIP} -9 -n -c ${source} > ${output}
        DEPENDS ${source})
    list(APPEND kurstest_compressed ${output})
    set(kurstest_compressed ${kurstest_compressed} PARENT_SCOPE)
endfunction()
