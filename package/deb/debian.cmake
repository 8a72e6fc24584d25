# The Debian package: the program, its manual page and the documents Debian
# asks of every package, built by CPack. Included from the top-level list,
# whose install rules it packs.

set(deb_source ${CMAKE_CURRENT_LIST_DIR})
set(deb_folder ${PROJECT_BINARY_DIR}/package/deb)
file(MAKE_DIRECTORY ${deb_folder})

# Debian keeps manual pages and changelogs compressed, without name or time
# in the header, so that the package is the same on every build.
find_program(LAPDOZER_GZIP gzip REQUIRED)
foreach(source ${PROJECT_SOURCE_DIR}/doc/lapdozer.1 ${deb_source}/changelog)
  cmake_path(GET source FILENAME name)
  add_custom_command(
    OUTPUT ${deb_folder}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${deb_folder}/${name}
    COMMAND ${LAPDOZER_GZIP} -9nf ${deb_folder}/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND compressed ${deb_folder}/${name}.gz)
endforeach()
add_custom_target(lapdozer_compressed_documents ALL DEPENDS ${compressed})

# The copyright file in Debian's machine-readable format, its license text
# that of LICENSE, each line indented and each empty line a lone point.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE does not start with its copyright line and an empty line")
endif()
set(LAPDOZER_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(LAPDOZER_LICENSE_TEXT " ${text}")
configure_file(${deb_source}/copyright.in ${deb_folder}/copyright @ONLY)

# As Debian's own packaging does, the installed program loses the compiler
# notes that the static link gathered from every object.
if(CMAKE_OBJCOPY)
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lapdozer COMMAND_ERROR_IS_FATAL ANY)")
endif()
install(FILES ${deb_folder}/lapdozer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${deb_folder}/copyright ${deb_folder}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The lintian overrides concern the Debian package alone, so they are a
# component of their own that only the package installs.
install(FILES ${deb_source}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME lapdozer COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};lapdozer;ALL;/" "${PROJECT_BINARY_DIR};lapdozer;debian;/")
# The package is made in the build folder, wherever cpack is run.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGE_NAME lapdozer)
set(CPACK_PACKAGE_CONTACT ${LAPDOZER_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
file(READ ${deb_source}/description CPACK_PACKAGE_DESCRIPTION)
if(LAPDOZER_DOS_PROGRAM)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\nThe package also holds LAPDOZER.COM, the same program for MS-DOS 2.10\n"
                                          "or later, to be copied to the laptop.\n")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
