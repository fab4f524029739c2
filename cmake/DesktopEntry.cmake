# Desktop entries name the installed program by its full path, which is known only when the
# install runs (`cmake --install --prefix` may choose another prefix than the build), so they
# are written then. Included by the install script.

# The Exec value that starts `program` with the further words in ARGN, which must need no
# quoting. The program's path is always quoted: inside the quotes \ " ` $ take a backslash,
# the entry's string escaping then doubles every backslash, and a literal % is doubled, so a
# prefix with blanks or with the reserved characters still names the program.
function(desktop_entry_exec out program)
  string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(JOIN " " exec "\"${quoted}\"" ${ARGN})
  set(${out} "${exec}" PARENT_SCOPE)
endfunction()

# Makes `template` into an entry named `name` and installs it into `destination` under the
# prefix (DESTDIR included). @TABLETTEN_EXEC@ in the template is the program with its words,
# @TABLETTEN_TRY_EXEC@ its bare path, which takes only the entry's string escaping; the other
# @VARIABLES@ are the caller's.
function(install_desktop_entry template name destination)
  set(program "${CMAKE_INSTALL_PREFIX}/${TABLETTEN_BINDIR}/tabletten")
  desktop_entry_exec(TABLETTEN_EXEC "${program}" ${ARGN})
  string(REPLACE "\\" "\\\\" TABLETTEN_TRY_EXEC "${program}")
  set(made "${TABLETTEN_ENTRY_DIR}/${name}")
  configure_file("${template}" "${made}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}" TYPE FILE FILES "${made}")
endfunction()
