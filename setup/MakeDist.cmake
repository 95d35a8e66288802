# Lays out the distribution folder that Setup installs from (run by the
# "dist" target with cmake -P):
#
#   Docuvelle, Setup, license.txt, the web documents, the interpreter
#   library under its run-time name; gs/ with the interpreter's start-up
#   files, colour profiles and licence; gs/fonts/ with the URW fonts, a
#   font map naming them and their licence. gs/ and gs/fonts/ each carry
#   copylist.txt, the names Setup copies from there, in order.
cmake_minimum_required(VERSION 3.25)

foreach(variable DIST_DIR SERVER_PROGRAM SETUP_PROGRAM LICENSE_FILE WEBDOCS_DIR GS_LIBRARY_FILE GS_LIBRARY_NAME
                 GS_INIT_DIR GS_ICC_DIR GS_COPYRIGHT FONT_DIR FONT_COPYRIGHT)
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

# Writes the copy list: one name a line.
function(write_copy_list folder)
  list(JOIN ARGN "\n" text)
  file(WRITE "${folder}/copylist.txt" "${text}\n")
endfunction()

file(REMOVE_RECURSE "${DIST_DIR}")
file(MAKE_DIRECTORY "${DIST_DIR}/gs/fonts")

# The programs, the licence and the web documents that exist now.
copy_named("${SERVER_PROGRAM}" "${DIST_DIR}")
copy_named("${SETUP_PROGRAM}" "${DIST_DIR}")
copy_as("${LICENSE_FILE}" "${DIST_DIR}" "license.txt")
foreach(page searchForm.htm dvlban1.gif default.html)
  if(EXISTS "${WEBDOCS_DIR}/${page}")
    copy_named("${WEBDOCS_DIR}/${page}" "${DIST_DIR}")
  else()
    message(WARNING "webdocs/${page} does not exist yet: the distribution lacks it")
  endif()
endforeach()

# The interpreter library, for the system folder.
copy_as("${GS_LIBRARY_FILE}" "${DIST_DIR}" "${GS_LIBRARY_NAME}")

# The interpreter's start-up files and colour profiles, flat in gs/: its
# search path (-I) finds them there ahead of the built-in folders.
file(GLOB init_files LIST_DIRECTORIES false "${GS_INIT_DIR}/*")
file(GLOB icc_files LIST_DIRECTORIES false "${GS_ICC_DIR}/*.icc")
set(gs_names)
foreach(file IN LISTS init_files icc_files)
  get_filename_component(name "${file}" NAME)
  if(NOT name STREQUAL "Fontmap")
    copy_named("${file}" "${DIST_DIR}/gs")
    list(APPEND gs_names "${name}")
  endif()
endforeach()
list(SORT gs_names)
copy_as("${GS_COPYRIGHT}" "${DIST_DIR}/gs" "COPYING")
copy_named("${GS_INIT_DIR}/Fontmap" "${DIST_DIR}/gs")
write_copy_list("${DIST_DIR}/gs" ${gs_names} COPYING Fontmap)

# The URW fonts with their metrics, and a font map that names each font
# by its file, found through the fonts folder on the search path.
file(GLOB font_files LIST_DIRECTORIES false "${FONT_DIR}/*.t1" "${FONT_DIR}/*.afm")
set(font_names)
set(fontmap "% The URW base 35 fonts installed beside this map.\n")
foreach(file IN LISTS font_files)
  get_filename_component(name "${file}" NAME)
  copy_named("${file}" "${DIST_DIR}/gs/fonts")
  list(APPEND font_names "${name}")
  if(name MATCHES "\\.t1$")
    get_filename_component(font_name "${file}" NAME_WE)
    file(STRINGS "${file}" font_name_lines REGEX "^/FontName /" LIMIT_COUNT 1)
    if(font_name_lines MATCHES "^/FontName /([^ \t]+)")
      set(font_name "${CMAKE_MATCH_1}")
    endif()
    string(APPEND fontmap "/${font_name} (${name}) ;\n")
  endif()
endforeach()
if(NOT font_names)
  message(FATAL_ERROR "no fonts in ${FONT_DIR} (package fonts-urw-base35)")
endif()
list(SORT font_names)
file(WRITE "${DIST_DIR}/gs/fonts/Fontmap" "${fontmap}")
copy_as("${FONT_COPYRIGHT}" "${DIST_DIR}/gs/fonts" "COPYING")
write_copy_list("${DIST_DIR}/gs/fonts" COPYING Fontmap ${font_names})
