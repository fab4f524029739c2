# The manual page names the reminder's autostart template by its installed path, so it is filled
# in twice from its template: by the build, naming this build's prefix, and when the install runs,
# naming the prefix the install uses (`cmake --install --prefix`, or /usr in the Debian package).
# Included by data/CMakeLists.txt and by the install script.

# Makes `template` into the page `made`. @TABLETTEN_MANUAL_DATADIR@ is `datadir` written so that
# troff prints it as it is, @TABLETTEN_MANUAL_HISTORY_MOST_RECORDS@ the history's bound in records
# as German writes a number, thousands marked by a point; the other @VARIABLES@ are the caller's,
# which sets each from the top CMakeLists.txt: the version record, the lamps' limits, the lead
# time's range and default, the history's bounds and the lock wait.
function(configure_manual_page template made datadir)
  set(TABLETTEN_MANUAL_HISTORY_MOST_RECORDS "${TABLETTEN_HISTORY_MOST_RECORDS}")
  while(TABLETTEN_MANUAL_HISTORY_MOST_RECORDS MATCHES "^([0-9]+)([0-9][0-9][0-9])(.*)$")
    set(TABLETTEN_MANUAL_HISTORY_MOST_RECORDS "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
  endwhile()
  string(REPLACE "\\" "\\e" path "${datadir}")
  string(REPLACE "-" "\\-" path "${path}")
  string(REPLACE " " "\\ " path "${path}")
  string(REPLACE "\"" "\\(dq" TABLETTEN_MANUAL_DATADIR "${path}")
  configure_file("${template}" "${made}" @ONLY)
endfunction()
