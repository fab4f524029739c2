# Run by CPack on the staged install, before the Debian package is packed: manual and changelog
# compressed without a name or a time stamp, and the licence text left to the system's
# /usr/share/common-licenses/GPL-3, which the copyright file names.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${staged}/bin/tabletten")
  message(FATAL_ERROR "no staged program in ${staged}")
endif()
set(doc "${staged}/share/doc/tabletten")
file(REMOVE "${doc}/COPYING")
file(COPY_FILE "${CPACK_TABLETTEN_CHANGELOG}" "${doc}/changelog")
foreach(file "${staged}/share/man/man1/tabletten.1" "${doc}/changelog")
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
