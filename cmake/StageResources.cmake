# Stages the repository's res/ beside the executable: res/<x> becomes
# <stage>/res/<x>, except res/Plist/, which becomes <stage>/Plist/.
#
#   cmake -DSOURCE=<repository>/res -DSTAGE=<stage folder> -P StageResources.cmake
#
# The staged copy mirrors the repository: a file or folder that is no longer
# shipped is removed, so a file that moved is not left behind at its old place
# (the demo course server refuses a demo folder with files of no lecture in it).
# <stage>/res/NetRes/ is the program's network resource folder: what downloads
# left in it is never removed; only the shipped ".keep" is copied in.
# Unchanged files are not copied again (file(COPY) keeps their times).

cmake_minimum_required(VERSION 3.25)

# Removes from `to` every entry that `from` does not have; `keep` is a path
# prefix (relative to `to`) that stays untouched, or "".
function(remove_unshipped from to keep)
  if(NOT EXISTS "${to}")
    return()
  endif()
  set(wanted "")
  if(EXISTS "${from}")
    file(GLOB_RECURSE wanted RELATIVE "${from}" LIST_DIRECTORIES true "${from}/*")
  endif()
  file(GLOB_RECURSE present RELATIVE "${to}" LIST_DIRECTORIES true "${to}/*")
  foreach(entry IN LISTS present)
    if(keep AND (entry STREQUAL keep OR entry MATCHES "^${keep}/"))
      continue()
    endif()
    if(NOT entry IN_LIST wanted)
      file(REMOVE_RECURSE "${to}/${entry}")
    endif()
  endforeach()
endfunction()

file(MAKE_DIRECTORY "${STAGE}/res/NetRes")
set(content "")
if(EXISTS "${SOURCE}")
  file(GLOB content RELATIVE "${SOURCE}" LIST_DIRECTORIES true "${SOURCE}/*")
endif()

# res/ without Plist/ (and NetRes/ only added to).
remove_unshipped("${SOURCE}" "${STAGE}/res" "NetRes")
if(EXISTS "${STAGE}/res/Plist")
  file(REMOVE_RECURSE "${STAGE}/res/Plist")
endif()
foreach(entry IN LISTS content)
  if(entry STREQUAL "Plist" OR entry STREQUAL "NetRes")
    continue()
  endif()
  file(COPY "${SOURCE}/${entry}" DESTINATION "${STAGE}/res")
endforeach()
if(EXISTS "${SOURCE}/NetRes")
  file(COPY "${SOURCE}/NetRes/" DESTINATION "${STAGE}/res/NetRes")
endif()

# res/Plist/ as Plist/.
remove_unshipped("${SOURCE}/Plist" "${STAGE}/Plist" "")
if(EXISTS "${SOURCE}/Plist")
  file(COPY "${SOURCE}/Plist/" DESTINATION "${STAGE}/Plist")
endif()
