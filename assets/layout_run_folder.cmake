# Lays out the run folder. Existing live data (库位数据.edb, clor.ini, 备份/) is never replaced.
file(MAKE_DIRECTORY "${RUN_DIR}/备份" "${RUN_DIR}/pic" "${RUN_DIR}/视频教程")
# The marker that makes the folder portable: the program keeps its data and settings beside itself.
if(NOT EXISTS "${RUN_DIR}/portable")
  file(WRITE "${RUN_DIR}/portable"
       "便携运行：binview 的数据与设置都保存在本文件夹中。删除本文件后，数据保存在各用户自己的文件夹中。\n"
       "Portable: binview keeps its data and settings in this folder. Without this file they go to each user's folders.\n")
endif()
if(NOT LIVE_ONLY)
  file(GLOB _tutorials "${SOURCE_DIR}/tutorials/*")
  foreach(_f ${_tutorials})
    get_filename_component(_name "${_f}" NAME)
    if(NOT EXISTS "${RUN_DIR}/视频教程/${_name}")
      file(COPY "${_f}" DESTINATION "${RUN_DIR}/视频教程")
    endif()
  endforeach()
endif()
foreach(_live 库位数据.edb clor.ini)
  if(NOT EXISTS "${RUN_DIR}/${_live}" AND EXISTS "${RUN_DIR}/dat/${_live}")
    file(COPY "${RUN_DIR}/dat/${_live}" DESTINATION "${RUN_DIR}")
  endif()
endforeach()
