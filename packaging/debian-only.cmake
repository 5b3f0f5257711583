# Run by cpack once a package's files are in place, before it packs them: what only the Debian
# package carries, lintian's overrides for it, and not an install or the archive.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(quern_overrides "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${quern_overrides}")
  file(COPY_FILE "${CPACK_QUERN_SOURCE_DIR}/packaging/lintian-overrides" "${quern_overrides}/quern")
  file(CHMOD "${quern_overrides}/quern" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
