# cmake -DMODULE=<uri> -DALLOWED=<uri|uri…> -DFILES=<file|file…> [-DSTAMP=<file>] -P CheckQmlImports.cmake
#
# Fails when a QML file of MODULE imports a Koru42 module outside ALLOWED (the module itself and the
# modules it declares), naming the file, the line and the import. Writes STAMP when all is well.

cmake_policy(VERSION 3.25)

string(REPLACE "|" ";" _allowed "${ALLOWED}")
string(REPLACE "|" ";" _files "${FILES}")
set(_problems)
foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _lines)
    set(_number 0)
    foreach(_line IN LISTS _lines)
        math(EXPR _number "${_number} + 1")
        if(_line MATCHES "^[ \t]*import[ \t]+(Koru42(\\.[A-Za-z0-9_]+)*)")
            set(_uri ${CMAKE_MATCH_1})
            if(NOT _uri IN_LIST _allowed)
                list(APPEND _problems "${_file}:${_number}: imports ${_uri}, which ${MODULE} does not declare")
            endif()
        endif()
    endforeach()
endforeach()
if(_problems)
    # Unwrapped, so each problem stays one line with its file and line number.
    list(JOIN _problems "\n" _text)
    message(NOTICE "${_text}")
    message(FATAL_ERROR "A module imports only itself and the modules below it in the map that its "
                        "DEPENDENCIES name (docs/architecture.md).")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
