# One warning list for all of our own targets. Warnings become errors only where asked
# (-DCMAKE_COMPILE_WARNING_AS_ERROR=ON, as scripts/test.sh does), so a newer compiler on a
# user's machine warns instead of stopping the build.
function(project_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
endfunction()
