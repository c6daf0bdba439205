# The front end's sources, floor by floor (docs/architecture.md), in one
# list for every build that links them: the native library
# (afterglow_frontend), the fuzz targets and the page.
set(AFTERGLOW_FRONTEND_FILES
  frontend/frontend.cpp                                   # 1 the frame
  frontend/state.cpp frontend/crc32.cpp frontend/rom_image.cpp frontend/screenshot.cpp
  frontend/analog.cpp frontend/input_script.cpp frontend/frame_hash.cpp  # 2 files and replay pieces
  frontend/rewind.cpp                                     # 3 the rewind
  frontend/core.cpp                                       # 4 the session
  frontend/actions.cpp                                    # 5 the actions
  frontend/loop.cpp)                                      # 6 the loop
set(AFTERGLOW_FRONTEND_SOURCES "")
foreach(file ${AFTERGLOW_FRONTEND_FILES})
  list(APPEND AFTERGLOW_FRONTEND_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../${file})
endforeach()
