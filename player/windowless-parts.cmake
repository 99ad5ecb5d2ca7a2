# The player's parts that need no window of their own: its songs and the
# host's, the tempo, the render's song clock, frame capture and the contact
# sheet, statistics and progress lines, and the sound's reading and analysis.
# A library of their own, so that their tests link them without the player's
# main window.
add_library(glintwheel_player_units STATIC
  ${CMAKE_CURRENT_LIST_DIR}/song/Song.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song/SceneParameters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song/SongPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song/SongWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song/Tempo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostsong/HostSongReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostsong/HostPart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostsong/HostSongList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostsong/SongFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render/SongClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/Capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/PngWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture/ContactSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats/TimingStats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats/ProgressLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/WavReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/SoundAnalysis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/OnsetDetector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/BeatTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats/TickLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/SoundClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/SoundOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickThread.cpp
)
target_link_libraries(glintwheel_player_units PUBLIC glintwheel_host gdi32 user32 winmm)
# Debian's libstb-dev: header-only C code, outside the cross compiler's search
# path; as system headers their own warnings stay quiet.
find_path(GLINTWHEEL_STB_DIR stb_image_write.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GLINTWHEEL_STB_DIR)
  message(FATAL_ERROR "stb_image_write.h not found: install Debian's libstb-dev")
endif()
target_include_directories(glintwheel_player_units SYSTEM PUBLIC ${GLINTWHEEL_STB_DIR})
# Debian's libeigen3-dev: the header-only FFT of the sound analysis, the same way.
find_path(GLINTWHEEL_EIGEN_DIR unsupported/Eigen/FFT PATHS /usr/include/eigen3 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GLINTWHEEL_EIGEN_DIR)
  message(FATAL_ERROR "unsupported/Eigen/FFT not found: install Debian's libeigen3-dev")
endif()
target_include_directories(glintwheel_player_units SYSTEM PUBLIC ${GLINTWHEEL_EIGEN_DIR})

# The demo song goes into the installable tree beside the player.
add_custom_command(
  OUTPUT ${GLINTWHEEL_DIST_DIR}/demo.song
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/demo/demo.song ${GLINTWHEEL_DIST_DIR}/demo.song
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/demo/demo.song
  COMMENT "Installing the demo song")
add_custom_target(demo_song ALL DEPENDS ${GLINTWHEEL_DIST_DIR}/demo.song)
