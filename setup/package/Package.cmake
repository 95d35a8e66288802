# The Debian package: `cmake --build build --target package` makes
# docuvelle_<version>_amd64.deb. Included from the top-level CMakeLists.txt.
#
# Its places follow the file system hierarchy: the server program under
# /usr/lib/docuvelle (a program the service runs, not a user command), the
# submit command in /usr/bin, the
# main folder /usr/share/docuvelle with the web documents, the data folder
# /var/lib/docuvelle, the logs in /var/log/docuvelle (the main folder's
# zanduServer.log is a link there, since /usr is read-only to the service)
# and the configuration /etc/docuvelle/registry.reg, which the maintainer
# scripts write on the first installation only.

set(package_dir ${CMAKE_BINARY_DIR}/package)
set(package_program /usr/lib/docuvelle/Docuvelle)
set(package_main /usr/share/docuvelle)
set(package_data /var/lib/docuvelle)
set(package_logs /var/log/docuvelle)
set(package_config /etc/docuvelle)

install(TARGETS Docuvelle RUNTIME DESTINATION lib/docuvelle)
# The submit command is for the people who file documents: on their PATH.
install(TARGETS docuvelle-submit RUNTIME DESTINATION bin)
# The print backend, in the scheduler's backend folder under the name of
# the URI scheme it serves (docuvelle://host:port). Its mode 0755 makes the
# scheduler run it as its unprivileged account, never as root.
install(TARGETS docuvelle_backend RUNTIME DESTINATION lib/cups/backend
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES webdocs/searchForm.htm webdocs/dvlban1.gif webdocs/default.html DESTINATION share/docuvelle/webdocs)
file(MAKE_DIRECTORY ${package_dir})
file(CREATE_LINK ${package_logs}/zanduServer.log ${package_dir}/zanduServer.log SYMBOLIC)
install(FILES ${package_dir}/zanduServer.log DESTINATION share/docuvelle)

# The unit and the logrotate file from the templates Setup uses, filled in
# as Setup fills them (see setup/StartupService.cpp): the account
# "docuvelle", port 80 of the first-start configuration, so the unit grants
# the capability to bind it.
set(ACCOUNT docuvelle)
set(GROUP docuvelle)
set(LOG_FOLDER ${package_logs})
set(PROGRAM "\"${package_program}\"")
set(CAPABILITIES "AmbientCapabilities=CAP_NET_BIND_SERVICE\nCapabilityBoundingSet=CAP_NET_BIND_SERVICE")
set(WRITABLE_FOLDERS "\"${package_data}\" \"${package_config}\" \"${package_logs}\"")
configure_file(${CMAKE_SOURCE_DIR}/setup/docuvelle.service.in ${package_dir}/docuvelle.service @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/setup/docuvelle.logrotate.in ${package_dir}/logrotate/docuvelle @ONLY)
install(FILES ${package_dir}/docuvelle.service DESTINATION /lib/systemd/system)
install(FILES ${package_dir}/logrotate/docuvelle DESTINATION /etc/logrotate.d)

# Debian's documentation files: the copyright and the changelog, compressed
# the way dpkg expects (gzip -9n, no name or time stamp inside).
install(FILES setup/package/copyright DESTINATION share/doc/docuvelle)
execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/setup/package/changelog
                OUTPUT_FILE ${package_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS setup/package/changelog)
install(FILES ${package_dir}/changelog.gz DESTINATION share/doc/docuvelle)
execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/setup/package/docuvelle-submit.1
                OUTPUT_FILE ${package_dir}/docuvelle-submit.1.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS setup/package/docuvelle-submit.1)
install(FILES ${package_dir}/docuvelle-submit.1.gz DESTINATION share/man/man1)

file(WRITE ${package_dir}/control/conffiles "/etc/logrotate.d/docuvelle\n")
foreach(script preinst postinst prerm postrm)
  configure_file(setup/package/${script} ${package_dir}/control/${script} COPYONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME docuvelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CONTACT "Tarnwick Software <docuvelle@tarnwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "document archive server for a local network")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The synopsis is the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Clients submit PostScript documents over HTTP; the server stores each one
under the next document id, indexes its words in the background, and lets
people search the archive from a web browser and open a document as PDF,
TIFF or the stored PostScript, converted on demand with Ghostscript.
.
The server runs as the service docuvelle.service under its own account.
docuvelle-submit files PDF, PostScript and text documents from the command
line or from a watched folder. With CUPS, a printer whose device is
docuvelle://host:port files whatever is printed to it in the archive.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the program links: the interpreter's start-up files
# and fonts, and what the maintainer scripts call.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgs10-common, fonts-urw-base35, adduser")
# The print backend needs the scheduler, but the archive works without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-daemon")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${package_dir}/control/conffiles ${package_dir}/control/preinst ${package_dir}/control/postinst
    ${package_dir}/control/prerm ${package_dir}/control/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
