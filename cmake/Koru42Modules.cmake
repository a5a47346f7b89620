# The building blocks of app/: C++ layers and QML modules, and the rule that keeps the QML modules in
# the order of the map (docs/architecture.md).

# A C++ layer: a static library named koru42<name> over the listed files of this folder.
function(koru42_add_layer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(koru42${name} STATIC ${ARG_SOURCES})
    target_include_directories(koru42${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(koru42${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

set(KORU42_QML_IMPORT_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckQmlImports.cmake)

# A QML module: a static library with its own URI, its QML files served under qrc:/<URI as path>/ and
# a static plugin that koru42app imports. C++ types of the module register with QML_ELEMENT.
#
# DEPENDENCIES names the Koru42 modules its QML files import. Each must have been defined before this
# one — modules are added from the bottom of the map up, so naming one above stops the configure — and
# is linked. Building the module fails when one of its QML files imports a Koru42 module it does not
# declare.
function(koru42_add_qml_module target)
    cmake_parse_arguments(ARG "" "URI" "QML_FILES;SINGLETONS;SOURCES;DEPENDENCIES;PUBLIC_LINKS;PRIVATE_LINKS"
                          ${ARGN})
    set(_dependencyTargets)
    foreach(_uri IN LISTS ARG_DEPENDENCIES)
        get_property(_dependency GLOBAL PROPERTY KORU42_QML_MODULE_${_uri})
        if(NOT _dependency)
            message(FATAL_ERROR "${ARG_URI} may not import ${_uri}: it is not a module below it in the map "
                                "(modules are added from the bottom up in app/CMakeLists.txt)")
        endif()
        list(APPEND _dependencyTargets ${_dependency})
    endforeach()
    set_property(GLOBAL PROPERTY KORU42_QML_MODULE_${ARG_URI} ${target})

    qt_add_library(${target} STATIC)
    if(ARG_SINGLETONS)
        set_source_files_properties(${ARG_SINGLETONS} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    string(REPLACE "." "/" _path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${_path}
        QML_FILES ${ARG_SINGLETONS} ${ARG_QML_FILES}
        SOURCES ${ARG_SOURCES}
        DEPENDENCIES ${ARG_DEPENDENCIES}
    )
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick ${_dependencyTargets} ${ARG_PUBLIC_LINKS}
                          PRIVATE ${ARG_PRIVATE_LINKS})

    set(_qmlFiles)
    foreach(_file IN LISTS ARG_SINGLETONS ARG_QML_FILES)
        get_filename_component(_absolute ${_file} ABSOLUTE)
        list(APPEND _qmlFiles ${_absolute})
    endforeach()
    if(_qmlFiles)
        set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_imports.checked)
        # The lists travel with | between items: a ; would split the command's arguments.
        string(REPLACE ";" "|" _allowed "${ARG_URI};${ARG_DEPENDENCIES}")
        string(REPLACE ";" "|" _files "${_qmlFiles}")
        add_custom_command(
            OUTPUT ${_stamp}
            COMMAND ${CMAKE_COMMAND} -DMODULE=${ARG_URI} "-DALLOWED=${_allowed}" "-DFILES=${_files}"
                    -DSTAMP=${_stamp} -P ${KORU42_QML_IMPORT_CHECK}
            DEPENDS ${_qmlFiles} ${KORU42_QML_IMPORT_CHECK}
            COMMENT "Checking the Koru42 imports of ${ARG_URI}"
            VERBATIM
        )
        add_custom_target(${target}_imports DEPENDS ${_stamp})
        add_dependencies(${target} ${target}_imports)
    endif()
endfunction()
