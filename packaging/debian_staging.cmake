# Run by CPack once it has installed the build into its staging folder, before it
# makes the Debian package: adds what Debian's policy asks of every package and
# what `cmake --install` has no use for.

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${root}/bin/larkvault-cli")
  message(FATAL_ERROR "debian_staging: no bin/larkvault-cli in the staging folder ${root}")
endif()
if(NOT CPACK_LARKVAULT_CONFIGURED_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR "debian_staging: the build was configured for ${CPACK_LARKVAULT_CONFIGURED_PREFIX}, "
                      "so its manual page names files there; configure it with "
                      "-DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} to package it")
endif()

# gzip -9n: the best compression and no name or time stamp inside, so the same
# input gives the same package.
function(larkvault_gzip source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "debian_staging: gzip could not compress ${source}")
  endif()
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(doc "${root}/share/doc/larkvault")
file(MAKE_DIRECTORY "${doc}")
larkvault_gzip("${CPACK_LARKVAULT_CHANGELOG}" "${doc}/changelog.gz")
file(COPY_FILE "${CPACK_LARKVAULT_COPYRIGHT}" "${doc}/copyright")
file(CHMOD "${doc}/copyright" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The compiler's version notes are of no use in an installed program; CPack's
# strip leaves them.
foreach(program IN ITEMS larkvault larkvault-cli)
  execute_process(COMMAND objcopy --remove-section=.comment "${root}/bin/${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "debian_staging: objcopy could not remove the .comment section of bin/${program}")
  endif()
endforeach()

set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_LARKVAULT_LINTIAN_OVERRIDES}" "${overrides}/larkvault")
file(CHMOD "${overrides}/larkvault" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Manual pages go compressed into a package; man reads both.
file(GLOB pages "${root}/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  larkvault_gzip("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()
