# The window icon: the logo rendered at 512 × 512 at build time and compiled into the
# executable (.incbin), read back by src/shell/app_icon.cpp.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icon)
set(ICON_SVG ${CMAKE_SOURCE_DIR}/web/public/img/DuzArer.svg)
set(ICON_PNG ${ICON_DIR}/duzarer-512.png)
file(MAKE_DIRECTORY ${ICON_DIR})
add_custom_command(
  OUTPUT ${ICON_PNG}
  COMMAND ${RSVG_CONVERT} --width 512 --height 512 --output ${ICON_PNG} ${ICON_SVG}
  DEPENDS ${ICON_SVG}
  COMMENT "Rendering the application icon")
add_custom_target(app_icon DEPENDS ${ICON_PNG})
file(WRITE ${ICON_DIR}/icon.S.tmp
"    .section .rodata
    .balign 16
    .global duzarer_icon_png_begin
duzarer_icon_png_begin:
    .incbin \"${ICON_PNG}\"
    .global duzarer_icon_png_end
duzarer_icon_png_end:
    .section .note.GNU-stack,\"\",@progbits
")
file(COPY_FILE ${ICON_DIR}/icon.S.tmp ${ICON_DIR}/icon.S ONLY_IF_DIFFERENT)
set(ICON_SOURCES ${ICON_DIR}/icon.S)
set_source_files_properties(${ICON_DIR}/icon.S PROPERTIES OBJECT_DEPENDS ${ICON_PNG})
