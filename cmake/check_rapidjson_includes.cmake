# Fails when a file reaches RapidJSON other than through src/table/json.h,
# which turns the library's assertion and parse-error hooks into exceptions.
file(GLOB_RECURSE files "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
     "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")
set(bad "")
foreach(f IN LISTS files)
  if(f STREQUAL "${ROOT}/src/table/json.h")
    continue()
  endif()
  file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]rapidjson/")
  if(hits)
    list(APPEND bad "${f}: ${hits}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " msg "${bad}")
  message(FATAL_ERROR "RapidJSON must be included through table/json.h only:\n  ${msg}")
endif()
