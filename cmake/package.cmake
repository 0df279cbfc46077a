# The Debian packages: `cmake --build <dir> --target package` makes vesk_<version>_amd64.deb,
# the client that every desk computer gets, and vesk-admin_<version>_amd64.deb, the staff's
# command line, which depends on it and which students' computers need not have:
#
#   /opt/vesk/            vesk, Img/, fonts.conf and the report templates: the programs find
#                         their files beside themselves, as in the build tree; vesk-admin
#                         (package vesk-admin) beside them
#   /usr/bin/             vesk and vesk-admin as links into /opt/vesk
#   /etc/vesk/main.ini    the machine's settings (a conffile: an edited copy survives upgrades)
#   /usr/share/applications/vesk.desktop, /usr/share/icons/hicolor/<n>x<n>/apps/vesk.png
#
# The post-install script registers the MariaDB ODBC driver under the name the program looks
# for. Nothing is writable under /opt: the program writes under the user's home.

set(VESK_PACKAGE_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VESK_PACKAGE_MAINTAINER "VESK client developers <vesk@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

# Component "client" is package vesk, component "admin" package vesk-admin.
install(TARGETS vesk RUNTIME DESTINATION opt/vesk COMPONENT client)
install(TARGETS vesk-admin RUNTIME DESTINATION opt/vesk COMPONENT admin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/Img DESTINATION opt/vesk COMPONENT client)
install(FILES ${CMAKE_SOURCE_DIR}/assets/fonts.conf DESTINATION opt/vesk COMPONENT client)
# The report templates lie beside the program, as the build copies them.
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/templates)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/templates/ DESTINATION opt/vesk COMPONENT client)
endif()

# Relative links, so that the tree works wherever it is unpacked (dpkg -x into a test root).
set(VESK_PACKAGE_PROGRAMS vesk vesk-admin)
set(VESK_PACKAGE_PROGRAM_COMPONENTS client admin)
foreach(program component IN ZIP_LISTS VESK_PACKAGE_PROGRAMS VESK_PACKAGE_PROGRAM_COMPONENTS)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-links)
  file(CREATE_LINK ../../opt/vesk/${program} ${CMAKE_BINARY_DIR}/package-links/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/package-links/${program} DESTINATION usr/bin COMPONENT ${component})
endforeach()

install(FILES ${VESK_PACKAGE_DIR}/main.ini DESTINATION etc/vesk COMPONENT client)
install(FILES ${VESK_PACKAGE_DIR}/vesk.desktop DESTINATION usr/share/applications COMPONENT client)
install(DIRECTORY ${VESK_PACKAGE_DIR}/icons/hicolor DESTINATION usr/share/icons COMPONENT client)

file(WRITE ${CMAKE_BINARY_DIR}/package-control/conffiles "/etc/vesk/main.ini\n")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client admin)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME vesk)
set(CPACK_DEBIAN_ADMIN_PACKAGE_NAME vesk-admin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # the program's file version
set(CPACK_PACKAGE_CONTACT ${VESK_PACKAGE_MAINTAINER})
# Each package's description: its summary line, then the long text. (No package-wide summary is
# set: CPack would put it before both.)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION
    "client of the distance-education centre (VESK)\n"
    "Students see their disciplines, marks and files and take timed tests, and\n"
    "staff keep faculties, groups, students, plans, tests and marks. The data lives\n"
    "on a MariaDB/MySQL server (schema ravn), reached through ODBC.")
string(JOIN "" CPACK_DEBIAN_CLIENT_DESCRIPTION ${CPACK_DEBIAN_CLIENT_DESCRIPTION})
set(CPACK_DEBIAN_ADMIN_DESCRIPTION
    "command line for the staff of the distance-education centre (VESK)\n"
    "Imports of tests, student lists, plans and result files, reports and passwords.\n"
    "Every command that reaches the database asks for a staff login. The computers\n"
    "that students use need only the client, package vesk.")
string(JOIN "" CPACK_DEBIAN_ADMIN_DESCRIPTION ${CPACK_DEBIAN_ADMIN_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES TRUE)
# The libraries the programs link (the package test checks each against this list), the
# fonts the screens are drawn with, the ODBC driver and odbcinst for the post-install script.
set(VESK_PACKAGE_DEPENDS
    "libc6 (>= 2.36)" "libstdc++6 (>= 12)" "libgcc-s1"
    "libsdl2-2.0-0 (>= 2.26)" "libcairo2" "libpango-1.0-0" "libpangocairo-1.0-0"
    "libglib2.0-0" "libfontconfig1" "libfreetype6" "libharfbuzz0b"
    "libodbc2" "odbcinst" "odbc-mariadb"
    "libzip4" "libpugixml1v5" "zlib1g"
    "fonts-dejavu-core" "fonts-liberation2")
list(JOIN VESK_PACKAGE_DEPENDS ", " CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS)
# vesk-admin reads the client's main.ini and templates beside it, and links the same libraries.
list(JOIN VESK_PACKAGE_DEPENDS ", " CPACK_DEBIAN_ADMIN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_ADMIN_PACKAGE_DEPENDS "vesk (= ${PROJECT_VERSION}), ${CPACK_DEBIAN_ADMIN_PACKAGE_DEPENDS}")
# zenity shows the file dialogs; LibreOffice converts old .doc/.xls documents.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "zenity")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "vesk-admin, libreoffice-writer-nogui, libreoffice-calc-nogui")
set(CPACK_DEBIAN_ADMIN_PACKAGE_SUGGESTS "libreoffice-writer-nogui, libreoffice-calc-nogui")
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA
    ${VESK_PACKAGE_DIR}/postinst ${VESK_PACKAGE_DIR}/postrm ${CMAKE_BINARY_DIR}/package-control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git")
include(CPack)
