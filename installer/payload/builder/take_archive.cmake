# cmake -DARCHIVE=<patch.zip> -DOUT=<copy> -P take_archive.cmake
# The windows build embeds the archive that the linux build made; it cannot
# run the builder itself.
if(NOT EXISTS "${ARCHIVE}")
  message(FATAL_ERROR "wisp: no patch archive at WISP_PAYLOAD_ARCHIVE=${ARCHIVE}; build the linux preset first "
                      "(cmake --build build/linux --target wisp_payload_archive) or set WISP_PAYLOAD_ARCHIVE to a patch.zip")
endif()
file(COPY_FILE "${ARCHIVE}" "${OUT}" ONLY_IF_DIFFERENT)
