# Two Debian packages per build: tovrask (the boot manager, /usr/sbin, for the device's root file
# system) and zup (the workstation's bundle tool, /usr/bin). `cpack -G DEB` in a build folder; the
# cross build gives the armhf ones. Dependencies come from the binaries (dpkg-shlibdeps).
set(TOVRASK_MAINTAINER "The Tovrask developers <developers@tovrask.example.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(doc_build ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${doc_build})

# Manual pages and the changelog go in compressed, without a time stamp in the gzip header.
function(tovrask_gzip source target)
    add_custom_command(OUTPUT ${target}
        COMMAND gzip -9nc ${source} > ${target}
        DEPENDS ${source} VERBATIM)
endfunction()
tovrask_gzip(${CMAKE_SOURCE_DIR}/docs/man/tovrask.8 ${doc_build}/tovrask.8.gz)
tovrask_gzip(${CMAKE_SOURCE_DIR}/docs/man/zup.1 ${doc_build}/zup.1.gz)
tovrask_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${doc_build}/changelog.gz)
add_custom_target(tovrask_package_docs ALL
    DEPENDS ${doc_build}/tovrask.8.gz ${doc_build}/zup.1.gz ${doc_build}/changelog.gz)

install(TARGETS tovrask RUNTIME DESTINATION sbin COMPONENT tovrask)
install(FILES ${doc_build}/tovrask.8.gz DESTINATION share/man/man8 COMPONENT tovrask)
install(TARGETS zup RUNTIME DESTINATION bin COMPONENT zup)
install(FILES ${doc_build}/zup.1.gz DESTINATION share/man/man1 COMPONENT zup)
install(FILES ${CMAKE_SOURCE_DIR}/tools/zup/completion/zup
        DESTINATION share/bash-completion/completions COMPONENT zup)
foreach(package tovrask zup)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_build}/changelog.gz
            DESTINATION share/doc/${package} COMPONENT ${package})
endforeach()
if(TOVRASK_STATIC)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/tovrask.lintian-overrides
            DESTINATION share/lintian/overrides RENAME tovrask COMPONENT tovrask)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovrask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${TOVRASK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOVRASK_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tovrask zup)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()

set(CPACK_DEBIAN_TOVRASK_PACKAGE_NAME tovrask)
set(CPACK_DEBIAN_TOVRASK_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_TOVRASK_DESCRIPTION
    "boot manager and firmware updater of the Arvel display
The boot manager the Arvel avionics display's start-up scripts run at every
boot, before the main application. It shows the boot options menu, installs
verified update bundles from a USB stick onto the NAND and erases the NAND
after an access code; its exit status tells the scripts to start the
application or to reboot.")
set(CPACK_DEBIAN_ZUP_PACKAGE_NAME zup)
set(CPACK_DEBIAN_ZUP_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_ZUP_DESCRIPTION
    "make, list, sign and verify Arvel update bundles
zup is the release engineer's tool for the update bundles the Arvel display
installs: it makes them from a root file system (a folder or a tar archive
from a build system), lists and describes them for people and scripts
(JSON), signs them and verifies or installs them with the reader the device
runs.")
include(CPack)
