# What "cmake --install" lays out, in two components. The folders are fixed, because programs find
# their libraries in ../lib and libvek finds its catalogs in ../share/vek.

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME product)
configure_file(storage/api/vrnapi.pc.in vrnapi.pc @ONLY)
install(TARGETS vekbp_r vekbp_s DESTINATION bin)
install(TARGETS vcpic vjra vdce vrnapi DESTINATION lib)
install(FILES storage/api/include/vrnapi.h DESTINATION include)
install(FILES ${PROJECT_BINARY_DIR}/vrnapi.pc DESTINATION lib/pkgconfig)
install(DIRECTORY ${PROJECT_BINARY_DIR}/share/ DESTINATION share)
install(DIRECTORY storage/samples/ DESTINATION share/varn)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME stand-ins)
install(TARGETS vek cpic dce DESTINATION lib)
# The library looks for the agent beside its messages. Making it set-user-id is the administrator's
# decision.
install(TARGETS zaduzerav DESTINATION share/varn)
if(NOT CMAKE_CROSSCOMPILING)
  install(TARGETS vek_frontend vekserv vrnserv DESTINATION bin)
  install(FILES platform/dbserver/demo.cell DESTINATION share/vek)
endif()

# The build has the same folders, so these are linked with their final search path. Otherwise CMake
# reserves room for that path with empty entries, which the loader reads as the working directory.
foreach(target vekbp_r vekbp_s vcpic vjra vdce vrnapi vek cpic dce zaduzerav
               vek_frontend vekserv vrnserv)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  endif()
endforeach()
