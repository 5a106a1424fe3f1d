# Run by the build (cmake -P): installs the front end's packages when they are missing or the
# lock file changed, builds the page straight into SNAPSHOT_DIR (inside this build folder, never
# the source tree) and writes the embedded table to OUTPUT. Several build folders of one source
# tree share ui/node_modules, so the whole sequence holds a lock named after that folder.
foreach(var UI_DIR NPM GENERATOR SNAPSHOT_DIR OUTPUT STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_ui.cmake needs -D${var}=...")
  endif()
endforeach()

string(SHA256 ui_dir_hash "${UI_DIR}")
string(SUBSTRING "${ui_dir_hash}" 0 16 ui_dir_hash)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(lock_dir "$ENV{TMPDIR}")
else()
  set(lock_dir "/tmp")
endif()
file(LOCK "${lock_dir}/zorvik-ui-build-${ui_dir_hash}.lock" GUARD PROCESS TIMEOUT 1800)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${result})")
  endif()
endfunction()

set(installed_marker "${UI_DIR}/node_modules/.package-lock.json")
if(NOT EXISTS "${installed_marker}" OR "${UI_DIR}/package-lock.json" IS_NEWER_THAN "${installed_marker}")
  run("${NPM}" ci --no-audit --no-fund)
endif()
run("${NPM}" run build -- --outDir "${SNAPSHOT_DIR}" --emptyOutDir)
run("${GENERATOR}" "${SNAPSHOT_DIR}" "${OUTPUT}")
file(TOUCH "${STAMP}")
