# Read by cpack as it makes each package: every time stamp in the packages is that of the last
# commit, so two package builds of one commit give the same bytes. A time given by whoever runs
# cpack wins; a tree that is no git checkout keeps the times of its files.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_QUERN_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE quern_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE quern_git_failed ERROR_QUIET)
  if(NOT quern_git_failed AND quern_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${quern_commit_time}")
  endif()
endif()
