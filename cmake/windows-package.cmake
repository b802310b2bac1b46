# The zip for Windows users: the two programs and the README, nothing else.
#   cmake --build --preset windows --target package   (or: cpack --preset windows)
install(TARGETS kavrolt sildowe RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kavrolt)
set(CPACK_PACKAGE_FILE_NAME kavrolt-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
