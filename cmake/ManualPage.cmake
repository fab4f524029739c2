# The manual page names the reminder's autostart template by its installed path, so it is filled
# in twice from its template: by the build, naming this build's prefix, and when the install runs,
# naming the prefix the install uses (`cmake --install --prefix`, or /usr in the Debian package).
# Included by data/CMakeLists.txt and by the install script.

# Makes `template` into the page `made`. @TABLETTEN_MANUAL_DATADIR@ is `datadir` written so that
# troff prints it as it is; the other @VARIABLES@ are the caller's, which sets each from the top
# CMakeLists.txt: the version record, the lamps' limits and the lock wait.
function(configure_manual_page template made datadir)
  string(REPLACE "\\" "\\e" path "${datadir}")
  string(REPLACE "-" "\\-" path "${path}")
  string(REPLACE " " "\\ " path "${path}")
  string(REPLACE "\"" "\\(dq" TABLETTEN_MANUAL_DATADIR "${path}")
  configure_file("${template}" "${made}" @ONLY)
endfunction()
