# A build tree for 16-bit DOS programs, compiled and linked by Open Watcom v2
# (wcl, which runs wpp, and wlink) and assembled by nasm. The toolchain's
# folder comes from WATCOM (given to CMake or in the environment), else from
# wpp on the PATH.
set(CMAKE_SYSTEM_NAME DOS)
set(CMAKE_SYSTEM_PROCESSOR I86)

if(NOT WATCOM)
  set(WATCOM "$ENV{WATCOM}")
endif()
if(NOT WATCOM)
  find_program(watcom_wpp wpp)
  if(watcom_wpp)
    get_filename_component(WATCOM "${watcom_wpp}" DIRECTORY)
    get_filename_component(WATCOM "${WATCOM}" DIRECTORY)
  endif()
endif()
if(NOT EXISTS "${WATCOM}/binl64/wpp")
  message(FATAL_ERROR "Open Watcom v2 not found: set WATCOM to its folder (the one that holds binl64/wpp)")
endif()
set(WATCOM "${WATCOM}" CACHE PATH "The Open Watcom v2 folder" FORCE)

# wcl runs wpp from the PATH, and the compilers read their headers' folder
# from INCLUDE; so the configure steps get both in their environment, and
# every compile its own.
set(ENV{WATCOM} "${WATCOM}")
set(ENV{PATH} "${WATCOM}/binl64:$ENV{PATH}")
set(ENV{INCLUDE} "${WATCOM}/h")
set(CMAKE_C_COMPILER "${WATCOM}/binl64/wcl")
set(CMAKE_CXX_COMPILER "${WATCOM}/binl64/wcl")
set(CMAKE_LINKER "${WATCOM}/binl64/wlink")
set(CMAKE_AR "${WATCOM}/binl64/wlib")
set(watcom_environment "${CMAKE_COMMAND}" -E env "WATCOM=${WATCOM}" "PATH=${WATCOM}/binl64" "INCLUDE=${WATCOM}/h")
set(CMAKE_C_COMPILER_LAUNCHER ${watcom_environment})
set(CMAKE_CXX_COMPILER_LAUNCHER ${watcom_environment})

# The objects that nasm writes for the Open Watcom linker.
set(CMAKE_ASM_NASM_OBJECT_FORMAT obj)

set(CMAKE_FIND_ROOT_PATH "${WATCOM}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
