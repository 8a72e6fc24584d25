# Writes the DOS release: a zip file in FreeDOS's package layout, every name
# 8.3, every text in CR LF lines.
#   APPINFO/LAPDOZER.LSM      the package record
#   BIN/LAPDOZER.COM          the program
#   DOC/LAPDOZER/LAPDOZER.TXT the user's guide
# Run with cmake -P and these variables: RECORD and TEXT (the templates of the
# record and the guide), CHANGELOG, PROGRAM, OUTPUT, FOLDER (a folder of its
# own for the contents), PROJECT_VERSION, and ZIP, Info-ZIP's zip.

# The release's date, and the time its files carry, are those of the
# changelog's latest entry, whose trailer line ends in a date such as
# "Wed, 23 Dec 2026 12:00:00 +0000"; so every build of one release is the
# same zip.
file(STRINGS ${CHANGELOG} trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9:]+) ([-+][0-9]+)$")
  message(FATAL_ERROR "The changelog's latest entry has no date in its trailer line: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
set(year ${CMAKE_MATCH_3})
set(clock ${CMAKE_MATCH_4})
set(zone ${CMAKE_MATCH_5})
foreach(number day month)
  if(${number} LESS 10)
    set(${number} 0${${number}})
  endif()
endforeach()
set(LAPDOZER_ENTERED_DATE ${year}-${month}-${day})
set(time "${year}-${month}-${day} ${clock} ${zone}")

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/APPINFO ${FOLDER}/BIN ${FOLDER}/DOC/LAPDOZER)
configure_file(${RECORD} ${FOLDER}/APPINFO/LAPDOZER.LSM @ONLY NEWLINE_STYLE CRLF)
configure_file(${TEXT} ${FOLDER}/DOC/LAPDOZER/LAPDOZER.TXT @ONLY NEWLINE_STYLE CRLF)
file(COPY_FILE ${PROGRAM} ${FOLDER}/BIN/LAPDOZER.COM)

# The entries are stored, not deflated, so that every DOS unzip program reads
# them, PKUNZIP 1.x among them (an 11 KB package gains little from deflate).
# Zip writes the files' times in local time, here the changelog's in UTC,
# and leaves out the Unix extra fields (-X).
set(entries APPINFO/LAPDOZER.LSM BIN/LAPDOZER.COM DOC/LAPDOZER/LAPDOZER.TXT)
foreach(entry ${entries})
  execute_process(COMMAND touch -d "${time}" ${FOLDER}/${entry} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE ${OUTPUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${ZIP} -q -0 -X -D ${OUTPUT} ${entries}
  WORKING_DIRECTORY ${FOLDER}
  COMMAND_ERROR_IS_FATAL ANY)
