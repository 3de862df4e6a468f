"""The end-to-end cases' library: every driver (*_e2e.py beside this
folder) imports it and nothing else of the tests'. Each module has one job:

    checks          Failure, CannotRun, expect and wait_for
    processes       the end of a program a case started, a pipe nobody reads
    x_display       windows, focus, xdotool and pixels on the X display
    settings_files  the settings file, icon and pictures beside the program
    panel           the panel program: its window, boxes and end
    keys, x_keys    keys held with the server's auto-repeat, and counted
    window_manager  a real manager, and the frames it gives windows
    placement       the panel under a manager: where its frame stands
    engine_sim      engine-sim serving the link or a data server
    multicast       a namespace with multicast on its loopback, and an announcer
    driver          the drivers' command line: --list for CMake, one case
    browsers        the page's browsers (chromium, marionette, webkit)
    build_tree      a build folder's programs' folder, for scripts given the build
"""

from .build_tree import bin_folder
from .checks import CannotRun, Failure, expect, wait_for
from .driver import (NATIVE_AND_WINE, PANEL_WITH_ENGINE_SIM, Table, listed, only_on, print_logs, reported, run_cases,
                     runs_on)
from .engine_sim import FIXED, EngineSim, run_options, start_engine_sim, start_serving, stop_all
from .keys import hold, key_given, steps_taken
from .multicast import (Announcer, announcement, enter_namespace, inside_namespace, multicast_missing,
                        rerun_in_namespace)
from .panel import (ERROR_CAPTION, LAN_TITLE, TITLE, Panel, close_box, end_with_escape, end_without_box,
                    expect_error_report, exit_code_after_last_box,
                    focused_lan_panel, focused_panel, host_picture, panel_picture, settled_settings,
                    start_for_keys, start_lan_panel, wait_for_settings, wait_for_wineserver)
from .placement import FramePlacement, managed_panel, managed_run, panel_windows_seen
from .processes import drained, full_pipe
from .settings_files import (geometry_of, network_settings, prepare, prepare_with_pictures, read, read_only,
                             settings_path_as_program_sees_it, settings_text, small_icon, write)
from .x_display import (OVERLAY_SHOWN, client_pixels, difference, focused_window, green_in_middle, private_display,
                        readout_colours, shown_window, steady_pixels, top_windows, viewable, wait_until_gone,
                        window_named, xdotool)
