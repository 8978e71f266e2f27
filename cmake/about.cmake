# The maker's details that the help window shows. They are settings of the
# build so that whoever builds and ships Nivra can name themselves:
#   cmake -DNIVRA_WEB_ADDRESS=https://... -DNIVRA_CONTACT="kontakt: ..."
# Without a web address the help window's link opens the installed README.
# Build folders made when the defaults were placeholders take the new ones.
if(NIVRA_WEB_ADDRESS STREQUAL "https://nivra.example.org")
  unset(NIVRA_WEB_ADDRESS CACHE)
endif()
if(NIVRA_CONTACT STREQUAL "kontakt: viz README")
  unset(NIVRA_CONTACT CACHE)
endif()
set(NIVRA_WEB_ADDRESS "" CACHE STRING
    "Web page that the help window links to (full address with scheme; empty: the installed README)")
set(NIVRA_CONTACT "chyby hlaste: viz README" CACHE STRING "Contact line of the help window")

# Where the documentation lies, seen from the program's folder once installed.
include(GNUInstallDirs)
set(NIVRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/nivra CACHE INTERNAL "Documentation folder, relative to the prefix")
file(RELATIVE_PATH nivra_doc_from_program /${CMAKE_INSTALL_BINDIR} /${NIVRA_DOC_DIR})

# The build identifier after the version: the commit the program was built
# from, or "bez gitu" outside a git checkout. Configuring again after a commit
# happens by itself, as the checked-out commit is a dependency of the build.
set(NIVRA_BUILD_ID "" CACHE STRING "Build identifier shown in the help window (empty: the git commit)")
set(nivra_build_id "${NIVRA_BUILD_ID}")
if(nivra_build_id STREQUAL "")
  set(nivra_build_id "bez gitu")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=10 HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE nivra_commit
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE nivra_git_result)
    if(nivra_git_result EQUAL 0 AND NOT nivra_commit STREQUAL "")
      set(nivra_build_id "git ${nivra_commit}")
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE nivra_head_file
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE nivra_branch_ref
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(nivra_git_files ${nivra_head_file})
      if(NOT nivra_branch_ref STREQUAL "")
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${nivra_branch_ref}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE nivra_branch_file
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        list(APPEND nivra_git_files ${nivra_branch_file})
      endif()
      foreach(file ${nivra_git_files})
        if(EXISTS ${file})
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        endif()
      endforeach()
    endif()
  endif()
endif()

# Only the help window shows these, so only it is built again when one of
# them changes; its link comes from the web link, which needs the address and
# the documentation folder.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/help_window/form3.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS NIVRA_VERSION="${PROJECT_VERSION}" NIVRA_WEB_ADDRESS="${NIVRA_WEB_ADDRESS}"
                                 NIVRA_CONTACT="${NIVRA_CONTACT}" NIVRA_BUILD_ID="${nivra_build_id}")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/platform/system/web_link.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS NIVRA_WEB_ADDRESS="${NIVRA_WEB_ADDRESS}"
                                 NIVRA_DOC_FROM_PROGRAM="${nivra_doc_from_program}")
