# Aircraft profiles: an aircraft's limits from an INI file of the user's,
# and which aircraft gets which; also the limits' text engine-sim passes on.
# Pure but for reading the folder: the panel, engine-sim and the web page
# (which includes this file alone of data/) all use it.
add_library(panel_profiles STATIC ${CMAKE_CURRENT_LIST_DIR}/aircraft_profile.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/aircraft_profiles.cpp)
target_include_directories(panel_profiles PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(panel_profiles PUBLIC panel_dial_math panel_runtime)
