# Fails when a source file under src/ includes a file of a folder that comes later in the
# layer order below: lower layers never include higher ones, and within a layer a folder
# includes only folders listed before it. A folder that is not in the table fails too, so
# every new folder is given its place.
#   cmake -DSRC=<src folder> -P CheckIncludeLayers.cmake
if(NOT SRC)
  message(FATAL_ERROR "SRC is not set")
endif()

set(LAYER_ORDER
  # 1. platform: our layers over the libraries
  platform/text platform/system platform/ini platform/registry platform/db platform/xml
  platform/net platform/imaging platform/pdf platform/annotate platform/scan platform/ocr
  platform/barcode platform/mail platform/ftp platform/print platform/report platform/fax
  platform/dms
  # 2. foundation
  foundation
  # 3. settings: the settings objects and every stored kind
  settings
  # 4. subsystem logic, in the order of the road (the ZDX model first: every subsystem
  # fills index texts through its token language)
  zdx/model capture pageedit recognition output indexing audit connectors upload routing jobconfig
  # 5. windows
  forms zdx/entry zdx/designer upload/admin routing/admin audit/admin mainwindow startup
  # 6. the program
  app)

# The rank of a folder: the position of the longest table entry that is the folder or one
# of its parents; -1 when none is.
function(layer_rank dir out)
  set(d "${dir}")
  while(NOT d STREQUAL "" AND NOT d STREQUAL ".")
    list(FIND LAYER_ORDER "${d}" i)
    if(NOT i EQUAL -1)
      set(${out} ${i} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
  set(${out} -1 PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
set(failures "")
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  layer_rank("${dir}" rank)
  if(rank EQUAL -1)
    string(APPEND failures "  ${f}: folder \"${dir}\" has no place in the layer order\n")
    continue()
  endif()
  file(STRINGS "${SRC}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    if(NOT EXISTS "${SRC}/${inc}")
      continue() # generated (moc) or beside the file
    endif()
    get_filename_component(incdir "${inc}" DIRECTORY)
    if(incdir STREQUAL dir)
      continue()
    endif()
    layer_rank("${incdir}" incrank)
    if(incrank EQUAL -1)
      string(APPEND failures "  ${f} includes ${inc}: folder \"${incdir}\" has no place in the layer order\n")
    elseif(incrank GREATER rank)
      string(APPEND failures "  ${f} (${dir}) includes ${inc} (${incdir}), which comes later in the layer order\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the layer order:\n${failures}")
endif()
list(LENGTH files count)
message(STATUS "Include layers: ${count} files checked")
