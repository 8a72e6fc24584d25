# Writes the DOS release: a zip file in FreeDOS's package layout, every name
# 8.3, every text in CR LF lines.
#   APPINFO/LAPDOZER.LSM      the package record
#   BIN/LAPDOZER.COM          the program
#   DOC/LAPDOZER/LAPDOZER.TXT the manual page as plain text
# Run with cmake -P and these variables: MANDOC, MANUAL, RECORD (the record's
# template), PROGRAM, OUTPUT, FOLDER (a folder of its own for the contents),
# PROJECT_VERSION, PROJECT_HOMEPAGE_URL and LAPDOZER_CONTACT.

if(NOT MANDOC)
  message(FATAL_ERROR "dos-package renders the manual page with mandoc, which was not found: "
                      "on Debian, install the package mandoc")
endif()

# The release's date and the time its files carry: the build's, or the one
# that SOURCE_DATE_EPOCH gives.
string(TIMESTAMP LAPDOZER_ENTERED_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP time "%Y-%m-%d %H:%M:%S UTC" UTC)

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/APPINFO ${FOLDER}/BIN ${FOLDER}/DOC/LAPDOZER)
configure_file(${RECORD} ${FOLDER}/APPINFO/LAPDOZER.LSM @ONLY NEWLINE_STYLE CRLF)
file(COPY_FILE ${PROGRAM} ${FOLDER}/BIN/LAPDOZER.COM)

# mandoc marks bold and underlined letters by overstriking them with a
# backspace; a DOS text has neither, so each mark goes.
execute_process(
  COMMAND ${MANDOC} -T ascii -O width=79 -I "os=LAPDOZER ${PROJECT_VERSION}" ${MANUAL}
  OUTPUT_VARIABLE text
  COMMAND_ERROR_IS_FATAL ANY)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${FOLDER}/DOC/LAPDOZER/LAPDOZER.TXT "${text}")

file(REMOVE ${OUTPUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip --mtime=${time}
          APPINFO/LAPDOZER.LSM BIN/LAPDOZER.COM DOC/LAPDOZER/LAPDOZER.TXT
  WORKING_DIRECTORY ${FOLDER}
  COMMAND_ERROR_IS_FATAL ANY)
