# koru42_add_host_resources(target VERSION x.y.z BUILD n): gives a Windows executable the program's icon
# (group 101), version block (x.y.z.n, shown as "x.y.z+n", product "KORU42") and manifest.
set(_koru42HostResourceDir ${CMAKE_CURRENT_LIST_DIR})

function(koru42_add_host_resources target)
    cmake_parse_arguments(ARG "" "VERSION;BUILD" "" ${ARGN})
    if(NOT ARG_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$" OR NOT ARG_BUILD MATCHES "^[0-9]+$")
        message(FATAL_ERROR "koru42_add_host_resources: VERSION x.y.z and a decimal BUILD are needed")
    endif()
    string(REPLACE "." "," _commas "${ARG_VERSION}")
    set(KORU42_RC_VERSION_COMMAS "${_commas},${ARG_BUILD}")
    set(KORU42_RC_VERSION_TEXT "${ARG_VERSION}+${ARG_BUILD}")
    set(KORU42_RC_ICON "${_koru42HostResourceDir}/koru42.ico")
    set(KORU42_RC_MANIFEST "${_koru42HostResourceDir}/koru42.manifest")
    set(_rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
    configure_file(${_koru42HostResourceDir}/koru42.rc.in ${_rc} @ONLY)
    target_sources(${target} PRIVATE ${_rc})
    # The icon and manifest are read by the resource compiler; rebuild when they change.
    set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS
        "${KORU42_RC_ICON};${KORU42_RC_MANIFEST}")
    # The manifest comes from the resource script; a linker-made one would be a duplicate resource.
    if(MSVC)
        target_link_options(${target} PRIVATE /MANIFEST:NO)
    endif()
endfunction()
