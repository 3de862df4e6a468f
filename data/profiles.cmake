# Aircraft profiles: an aircraft's limits from an INI file of the user's,
# and which aircraft gets which; also the limits' text engine-sim passes on.
# Pure but for reading the folder: the panel, engine-sim and the web page
# (which includes this file alone of data/) all use it.
add_library(panel_profiles STATIC ${CMAKE_CURRENT_LIST_DIR}/aircraft_profile.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/aircraft_profiles.cpp)
panel_headers(panel_profiles data)
target_link_libraries(panel_profiles PUBLIC panel_render_pure panel_runtime)
