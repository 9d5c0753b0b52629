# Copies the skeleton beside the executable without overwriting anything already there: the
# program directory in the build tree is a live installation, and a rebuild must not reset its
# lists or password. Usage: cmake -DSRC=... -DDST=... -P CopyMissing.cmake
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
foreach(f IN LISTS files)
  if(NOT EXISTS "${DST}/${f}")
    get_filename_component(dir "${DST}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${SRC}/${f}" "${DST}/${f}")
  endif()
endforeach()
# Folders git cannot hold while empty.
file(MAKE_DIRECTORY "${DST}/列表管理" "${DST}/更新数据")
