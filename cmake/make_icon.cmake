# Draws the icon (cmake -P): the program, headless on a key script, draws the
# Mandelbrot set in VGA and prints the screen; the square around the set is scaled
# to each size with ImageMagick, without the dates that would make every build differ.
# -DPROGRAM=cplane -DIMAGE_TOOL=convert -DOUT_DIR=dir -DSIZES="48 128 256"
# writes OUT_DIR/SIZE/cplane.png for each size.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR}/print)

set(ENV{CPLANE_DISPLAY} none)
set(ENV{CPLANE_SCREENSHOT_DIR} ${OUT_DIR}/print)
# VGA, the red set's first table, 128 iterations, Mandelbrot plane;
# Zr, Zi 0, centre -0.75 + 0i, width 3.4; print; end.
set(ENV{CPLANE_KEYS} [[F7 F2 F3 F1 "0\n0\n-0.75\n0\n3.4\n" F12 End]])
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
set(print ${OUT_DIR}/print/screen-001.png)
if(NOT status EQUAL 0 OR NOT EXISTS ${print})
  message(FATAL_ERROR "${PROGRAM} drawing the icon: status ${status}, no ${print}\n${errors}")
endif()

separate_arguments(SIZES)
foreach(size ${SIZES})
  file(MAKE_DIRECTORY ${OUT_DIR}/${size})
  execute_process(
    COMMAND ${IMAGE_TOOL} ${print} -gravity center -crop 480x480+0+0 +repage
            -resize ${size}x${size} -strip -define png:exclude-chunks=date,time
            ${OUT_DIR}/${size}/cplane.png
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${IMAGE_TOOL} scaling the icon to ${size}: status ${status}\n${errors}")
  endif()
endforeach()
