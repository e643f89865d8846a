# Installing Mossglade as a Linux game, and its Debian package.
#
#   cmake --install build --prefix /usr/local     the game, its data, menu entry,
#                                                 icons, metainfo and man pages
#   bash tools/package.sh                         mossglade_<version>_<arch>.deb
#
# Layout under the prefix (GNUInstallDirs):
#   bin/mossglade, bin/mossglade-simulate, bin/mossglade-spritesheet
#   share/mossglade/sounds/*.wav                  found from bin/ at run time
#   share/applications/<app id>.desktop
#   share/icons/hicolor/<N>x<N>/apps/<app id>.png painted by tools/icons
#   share/metainfo/<app id>.metainfo.xml
#   share/man/man6/mossglade.6.gz, share/man/man1/mossglade-*.1.gz
#   share/doc/mossglade/copyright, changelog.gz
include(GNUInstallDirs)

# Reverse-DNS, as freedesktop.org and AppStream want. The project has no domain
# of its own; io.github.<owner> is the form Flathub asks of projects hosted on
# GitHub, and stays valid whoever packages the game.
set(MOSSGLADE_APP_ID io.github.mossglade.Mossglade)
set(MOSSGLADE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(MOSSGLADE_HOMEPAGE_RAW https://mossglade.github.io)
set(MOSSGLADE_RELEASE_DATE 2026-12-23)
set(MOSSGLADE_MAINTAINER "The Mossglade developers <mossglade@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(MG_LINUX ${CMAKE_SOURCE_DIR}/tools/linux)
set(MG_DIST ${CMAKE_BINARY_DIR}/dist)
set(MG_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/mossglade)
set(MG_DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/mossglade)

# --- Version and data folder, compiled in --------------------------------------
# The programs print PROJECT_VERSION for --version; the game finds its data
# relative to its own folder, so the installed tree works wherever it lands.
file(RELATIVE_PATH MG_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/mossglade)
foreach(program mossglade simulate spritesheet)
  if(TARGET ${program})
    target_compile_definitions(${program} PRIVATE MOSSGLADE_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()
if(TARGET mg_desktop)
  target_compile_definitions(mg_desktop PRIVATE MOSSGLADE_DATA_FROM_BIN="${MG_DATA_FROM_BIN}"
                             MOSSGLADE_APP_ID="${MOSSGLADE_APP_ID}")
endif()

# --- Generated files: icons, metainfo, man pages, changelog ---------------------
set(mg_icon_sizes 16 22 24 32 48 64 128 256 512)
set(mg_icons "")
foreach(size ${mg_icon_sizes})
  list(APPEND mg_icons ${MG_DIST}/icons/${size}x${size}/apps/${MOSSGLADE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${mg_icons}
  COMMAND icons --hicolor ${MG_DIST}/icons ${MOSSGLADE_APP_ID}
  DEPENDS icons VERBATIM
  COMMENT "Painting the menu icons from the hero sprite")

configure_file(${MG_LINUX}/${MOSSGLADE_APP_ID}.metainfo.xml.in
               ${MG_DIST}/${MOSSGLADE_APP_ID}.metainfo.xml @ONLY)

# The changelog's newest entry is the release being built.
file(STRINGS ${MG_LINUX}/changelog mg_changelog_top LIMIT_COUNT 1)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MG_LINUX}/changelog)
if(NOT mg_changelog_top MATCHES "^mossglade \\(${PROJECT_VERSION}\\)")
  message(WARNING "tools/linux/changelog starts with '${mg_changelog_top}', not version ${PROJECT_VERSION}")
endif()

find_program(MG_GZIP gzip)
set(mg_dist_outputs ${mg_icons})
if(MG_GZIP)
  add_custom_command(OUTPUT ${MG_DIST}/changelog.gz
    COMMAND ${MG_GZIP} -9nc ${MG_LINUX}/changelog > ${MG_DIST}/changelog.gz
    DEPENDS ${MG_LINUX}/changelog
    COMMENT "Compressing the changelog")
  list(APPEND mg_dist_outputs ${MG_DIST}/changelog.gz)
endif()

# Man pages from each program's --help and --version (help2man), gzipped as
# Debian wants them. Without help2man or gzip the build goes on without them.
find_program(MG_HELP2MAN help2man)
set(mg_man_pages "")
function(mg_man_page target page section summary)
  if(NOT TARGET ${target} OR NOT MG_HELP2MAN OR NOT MG_GZIP)
    return()
  endif()
  set(include_args "")
  set(depends ${target})
  if(EXISTS ${MG_LINUX}/${page}.h2m)
    set(include_args --include=${MG_LINUX}/${page}.h2m)
    list(APPEND depends ${MG_LINUX}/${page}.h2m)
  endif()
  set(out ${MG_DIST}/man/${page}.${section})
  # Run under its installed name, which its --help prints.
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MG_DIST}/man ${MG_DIST}/bin
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}> ${MG_DIST}/bin/${page}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
            ${MG_HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${summary}
            ${include_args} --output=${out} ${MG_DIST}/bin/${page}
    COMMAND ${MG_GZIP} -9nf ${out}
    DEPENDS ${depends} VERBATIM
    COMMENT "Writing the man page ${page}(${section})")
  set(mg_man_pages ${mg_man_pages} ${out}.gz PARENT_SCOPE)
  install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} RENAME ${page}.${section}.gz)
endfunction()
mg_man_page(mossglade mossglade 6 "garden arena shooter: move to dodge, stand still to shoot")
mg_man_page(simulate mossglade-simulate 1 "play Mossglade headless with a bot and summarise the runs")
mg_man_page(spritesheet mossglade-spritesheet 1 "paint every Mossglade sprite into PNG files")
if(NOT MG_HELP2MAN)
  message(STATUS "help2man not found: no man pages (tools/setup.sh installs it)")
endif()
list(APPEND mg_dist_outputs ${mg_man_pages})
add_custom_target(dist_files ALL DEPENDS ${mg_dist_outputs})

# --- Install rules ----------------------------------------------------------------
if(TARGET mossglade)
  install(TARGETS mossglade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${MG_LINUX}/${MOSSGLADE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${MG_DIST}/${MOSSGLADE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${MG_DIST}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()
# The tools keep their build names in build/tools/ and get the game's prefix
# when installed, so nothing else on the PATH is shadowed.
set(mg_installed_programs "")
if(TARGET mossglade)
  list(APPEND mg_installed_programs mossglade)
endif()
foreach(tool simulate spritesheet)
  if(TARGET ${tool})
    install(PROGRAMS $<TARGET_FILE:${tool}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME mossglade-${tool})
    list(APPEND mg_installed_programs mossglade-${tool})
  endif()
endforeach()
# --strip (and CPack's CPACK_STRIP_FILES) strips install(TARGETS) only, and
# keeps the .comment and .note sections; strip every program as Debian's
# dh_strip does.
if(CMAKE_STRIP)
  foreach(program ${mg_installed_programs})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      endif()")
  endforeach()
endif()
install(DIRECTORY ${MG_SOUND_DIR}/ DESTINATION ${MG_DATA_DESTINATION}/sounds FILES_MATCHING PATTERN "*.wav")
install(FILES ${MG_LINUX}/copyright DESTINATION ${MG_DOC_DESTINATION})
if(MG_GZIP)
  install(FILES ${MG_DIST}/changelog.gz DESTINATION ${MG_DOC_DESTINATION})
endif()

# --- Debian package (CPack) ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mossglade)
set(CPACK_PACKAGE_VENDOR "The Mossglade developers")
set(CPACK_PACKAGE_CONTACT "${MOSSGLADE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "garden arena shooter: move to dodge, stand still to shoot")
set(CPACK_PACKAGE_DESCRIPTION "Tobble the sprout knight walks a garden arena and fires seeds at the
nearest enemy whenever he stands still. Ten rooms of weeds, spitter
flowers, thorn beetles and a three-phase king mushroom, a three-card
power-up draft between rooms, and coins and the best room kept from one
run to the next. Plays with the keyboard, the mouse, touch or a game
controller.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# Libraries the programs link (SDL2, the C and C++ runtimes) come from
# dpkg-shlibdeps; SDL opens EGL with GL ES 2, or desktop GL, at run time, and
# the font is read from the system's DejaVu package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1, libgles2 | libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
