# Lays out the distribution folder that Setup installs from (run by the
# "dist" target with cmake -P):
#
#   Docuvelle, docuvelle-submit, Setup, license.txt and the web documents. The interpreter
#   (library, start-up files, fonts) is the system's and is not carried.
cmake_minimum_required(VERSION 3.25)

foreach(variable DIST_DIR SERVER_PROGRAM SUBMIT_PROGRAM SETUP_PROGRAM LICENSE_FILE WEBDOCS_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeDist.cmake needs -D${variable}=...")
  endif()
endforeach()

# Copies the file (a symbolic link's target, not the link) into the folder
# under the given name, keeping its permissions and modification time, so
# that an unchanged file is recognised as such by the next installation.
function(copy_as source folder name)
  get_filename_component(real "${source}" REALPATH)
  if(NOT EXISTS "${real}" OR IS_DIRECTORY "${real}")
    message(FATAL_ERROR "missing distribution file: ${source}")
  endif()
  get_filename_component(real_name "${real}" NAME)
  set(staging "${DIST_DIR}/.staging")
  file(REMOVE_RECURSE "${staging}")
  file(COPY "${real}" DESTINATION "${staging}")
  file(RENAME "${staging}/${real_name}" "${folder}/${name}")
  file(REMOVE_RECURSE "${staging}")
endfunction()

function(copy_named source folder)
  get_filename_component(name "${source}" NAME)
  copy_as("${source}" "${folder}" "${name}")
endfunction()

file(REMOVE_RECURSE "${DIST_DIR}")
file(MAKE_DIRECTORY "${DIST_DIR}")

# The programs, the licence and the web documents that exist now.
copy_named("${SERVER_PROGRAM}" "${DIST_DIR}")
copy_named("${SUBMIT_PROGRAM}" "${DIST_DIR}")
copy_named("${SETUP_PROGRAM}" "${DIST_DIR}")
copy_as("${LICENSE_FILE}" "${DIST_DIR}" "license.txt")
foreach(page searchForm.htm dvlban1.gif default.html)
  if(EXISTS "${WEBDOCS_DIR}/${page}")
    copy_named("${WEBDOCS_DIR}/${page}" "${DIST_DIR}")
  else()
    message(WARNING "webdocs/${page} does not exist yet: the distribution lacks it")
  endif()
endforeach()
