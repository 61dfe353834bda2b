# The programs' icon for Windows, made at build time from the desktop icon's SVG: one .ico with
# the sizes the shell asks for, the small ones as bitmaps, 256 as PNG (Windows Vista on).
find_program(VEILBOX_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(VEILBOX_ICOTOOL icotool REQUIRED)

set(VEILBOX_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/${VEILBOX_APP_ID}.svg)
set(VEILBOX_ICON ${PROJECT_BINARY_DIR}/icon/${VEILBOX_APP_ID}.ico)

set(icon_dir ${PROJECT_BINARY_DIR}/icon)
set(render_commands "")
set(bitmaps "")
foreach(size 16 24 32 48 64 128 256)
  list(APPEND render_commands COMMAND ${VEILBOX_RSVG_CONVERT} --width=${size} --height=${size}
       --output=${icon_dir}/${size}.png ${VEILBOX_ICON_SVG})
  if(NOT size EQUAL 256)
    list(APPEND bitmaps ${icon_dir}/${size}.png)
  endif()
endforeach()
add_custom_command(OUTPUT ${VEILBOX_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  ${render_commands}
  COMMAND ${VEILBOX_ICOTOOL} --create --output=${VEILBOX_ICON} ${bitmaps}
          --raw=${icon_dir}/256.png
  DEPENDS ${VEILBOX_ICON_SVG}
  COMMENT "Making the Windows icon from ${VEILBOX_APP_ID}.svg"
  VERBATIM)
add_custom_target(veilbox_icon DEPENDS ${VEILBOX_ICON})
