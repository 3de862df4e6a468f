#!/usr/bin/env python3
"""Tests of the card image's settings: read-settings on settings files (the
shipped one, each key good and bad, what a pilot's editor makes of a file,
values that try to steer a shell, the Wi-Fi password kept out of what it
writes), apply-settings and host-keys --root on a folder standing in for the
image's root and its key partition, and settings-ended after a time-out. No root, no image, no network: the
commands that would change this machine are only printed by apply-settings
under --root.

    settings_test.py --list
    settings_test.py PI_FOLDER GROUP
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

DEFAULT_PAGE = {"PANEL_SERVER": "", "PANEL_SERVER_NAME": "", "PANEL_QUERY": "", "PANEL_DEMO": "no"}
DEFAULT_SYSTEM = {"PANEL_HOSTNAME": "", "PANEL_WIFI_NAME_HEX": "", "PANEL_WIFI_PSK": "",
                  "PANEL_WIFI_COUNTRY": "", "PANEL_SSH_KEY": ""}
# The one form of a line each file may hold. page.env: NAME=VALUE, the
# value what a kiosk reading it as data, a systemd EnvironmentFile and a
# shell take alike (the query aside, whose & a shell takes as its own);
# system.env: the text between the quotes for a shell and an EnvironmentFile.
ENV_LINES = {"page.env": re.compile(r"^(PANEL_[A-Z_]+)=([^\s'\"\\$`;|<>()~&\x00-\x1f\x7f]*|(?<=PANEL_QUERY=)[^\s'\"\\$`;|<>()~\x00-\x1f\x7f]*)$"),
             "system.env": re.compile(r"^(PANEL_[A-Z_]+)='([^'\"\\$`\x00-\x1f\x7f]*)'$")}
# The IEEE 802.11i test vector of the passphrase hash.
IEEE_PSK = "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"

failures = []


def check(what, expected, actual):
    if expected != actual:
        failures.append(f"{what}:\n    expected {expected!r}\n    actual   {actual!r}")


def hexed(text):
    return text.encode().hex()


def new_key(folder, kind="ed25519", comment="pilot@laptop"):
    path = os.path.join(folder, f"key-{kind}")
    subprocess.run(["ssh-keygen", "-q", "-t", kind, "-N", "", "-C", comment, "-f", path], check=True, timeout=60)
    with open(path + ".pub") as f:
        return f.read().strip()


class Tools:
    def __init__(self, pi):
        self.read_settings = os.path.join(pi, "root/usr/lib/engine-panel-pi/read-settings")
        self.apply_settings = os.path.join(pi, "root/usr/lib/engine-panel-pi/apply-settings")
        self.host_keys = os.path.join(pi, "root/usr/lib/engine-panel-pi/host-keys")
        self.settings_ended = os.path.join(pi, "root/usr/lib/engine-panel-pi/settings-ended")
        self.example = os.path.join(pi, "engine-panel.txt")

    def read(self, folder, content, name="engine-panel.txt"):
        """read-settings on content (bytes, or None for no file): its exit
        status, standard error, and the two files by their lines, each
        checked to be of the one safe form."""
        path = os.path.join(folder, name)
        if content is not None:
            with open(path, "wb") as f:
                f.write(content)
        out = os.path.join(folder, "run")
        run = subprocess.run([self.read_settings, path, out], capture_output=True, timeout=30)
        files = {}
        for env in ("page.env", "system.env"):
            values = {}
            env_path = os.path.join(out, env)
            if os.path.exists(env_path):
                with open(env_path, "rb") as f:
                    for line in f.read().decode("latin-1").split("\n")[:-1]:
                        if line.startswith("#"):
                            continue
                        match = ENV_LINES[env].match(line)
                        if match is None:
                            failures.append(f"{env}: a line not of its one safe form: {line!r}")
                            continue
                        values[match.group(1)] = match.group(2)
            files[env] = values
        return run.returncode, run.stderr.decode("latin-1"), files["page.env"], files["system.env"], out


def expect_read(tools, name, content, page=None, system=None, said=(), said_not=(), secret=None):
    """read-settings on content: page.env and system.env hold the defaults
    but for page and system, standard error holds each of said and none of
    said_not, and the exit status is 0. mistakes.txt holds standard error's
    lines but the summary and the notes; secret (the Wi-Fi password) is in
    none of what it wrote or said, neither as it is nor as hex."""
    with tempfile.TemporaryDirectory() as folder:
        status, stderr, got_page, got_system, out = tools.read(folder, content)
        check(f"{name}: exit status", 0, status)
        check(f"{name}: page.env", {**DEFAULT_PAGE, **(page or {})}, got_page)
        check(f"{name}: system.env", {**DEFAULT_SYSTEM, **(system or {})}, got_system)
        for text in said:
            if text not in stderr:
                failures.append(f"{name}: standard error:\n    expected to hold {text!r}\n    actual   {stderr!r}")
        for text in said_not:
            if text in stderr:
                failures.append(f"{name}: standard error holds {text!r}:\n    {stderr!r}")
        notes = re.compile(r": (used: |line \d+: read as Windows-1252|line \d+: ssh_key's comment)")
        with open(os.path.join(out, "mistakes.txt"), encoding="latin-1") as f:
            check(f"{name}: mistakes.txt", [l for l in stderr.splitlines() if not notes.search(l)], f.read().splitlines())
        if secret:
            for path, data in all_text_under(out):
                for form in (secret.encode(), hexed(secret).encode()):
                    check(f"{name}: {os.path.basename(path)} holds the password", False, form in data)
            check(f"{name}: standard error holds the password", False, secret in stderr)


def group_good_values(tools, folder):
    key = new_key(folder)
    rsa = new_key(folder, "rsa", "admin key")
    ecdsa = new_key(folder, "ecdsa", "")
    # (file line, page.env, system.env)
    cases = [
        ("server=192.168.1.20", {"PANEL_SERVER": "192.168.1.20:8080"}, {}),
        ("server=sim-pc.local:9000", {"PANEL_SERVER": "sim-pc.local:9000"}, {}),
        ("server=10.0.0.255:65535", {"PANEL_SERVER": "10.0.0.255:65535"}, {}),
        # As engine-sim prints it.
        ("server=http://192.168.1.20:8080/", {"PANEL_SERVER": "192.168.1.20:8080"}, {}),
        ("server=HTTP://sim:80", {"PANEL_SERVER": "sim:80"}, {}),
        ("server_name=SIM-PC", {"PANEL_SERVER_NAME": "SIM-PC"}, {}),
        ("server_name=" + "n" * 63, {"PANEL_SERVER_NAME": "n" * 63}, {}),
        ("server_name=pc_2!left#1?", {"PANEL_SERVER_NAME": "pc_2!left#1?"}, {}),
        ("dials=ITT1, itt2", {"PANEL_QUERY": "dials=itt1,itt2"}, {}),
        ("dials=" + ",".join(["torque1", "torque2", "prop1", "prop2", "itt1", "itt2", "nh1", "nh2"]),
         {"PANEL_QUERY": "dials=torque1,torque2,prop1,prop2,itt1,itt2,nh1,nh2"}, {}),
        ("layout=Wide", {"PANEL_QUERY": "layout=wide"}, {}),
        ("layout=panel", {"PANEL_QUERY": "layout=panel"}, {}),
        ("dim=0.3", {"PANEL_QUERY": "dim=0.3"}, {}),
        ("dim=1", {"PANEL_QUERY": "dim=1"}, {}),
        ("dim=1.00", {"PANEL_QUERY": "dim=1.00"}, {}),
        ("dim=.05", {"PANEL_QUERY": "dim=.05"}, {}),
        ("dim=0,5", {"PANEL_QUERY": "dim=0.5"}, {}),
        ("demo=YES", {"PANEL_DEMO": "yes"}, {}),
        ("demo=no", {"PANEL_DEMO": "no"}, {}),
        ("wifi_name=Hangar", {}, {"PANEL_WIFI_NAME_HEX": hexed("Hangar")}),
        ("wifi_name=Café Ü 2", {}, {"PANEL_WIFI_NAME_HEX": hexed("Café Ü 2")}),
        ("wifi_name=" + "w" * 32, {}, {"PANEL_WIFI_NAME_HEX": hexed("w" * 32)}),
        ('wifi_name=" Hangar 2 "', {}, {"PANEL_WIFI_NAME_HEX": hexed(" Hangar 2 ")}),
        ("wifi_country=de", {}, {"PANEL_WIFI_COUNTRY": "DE"}),
        ("hostname=cockpit-2", {}, {"PANEL_HOSTNAME": "cockpit-2"}),
        ("hostname=" + "h" * 63, {}, {"PANEL_HOSTNAME": "h" * 63}),
        ("ssh_key=" + key, {}, {"PANEL_SSH_KEY": key}),
        ("ssh_key=" + rsa, {}, {"PANEL_SSH_KEY": rsa}),
        ("ssh_key=" + ecdsa, {}, {"PANEL_SSH_KEY": ecdsa}),
    ]
    for line, page, system in cases:
        expect_read(tools, line[:60], line.encode() + b"\n", page, system, said_not=("ignored;",))
    # The Wi-Fi password, only with a name; at both of its limits; never
    # written, only the key made of it.
    for password in ("8 chars!", "p" * 63, "a'b\"c$d`e\\f g"):
        expect_read(tools, f"wifi_password of {len(password)}",
                    f"wifi_name=Hangar\nwifi_password={password}\n".encode(), {},
                    {"PANEL_WIFI_NAME_HEX": hexed("Hangar"), "PANEL_WIFI_PSK": wpa_psk("Hangar", password)},
                    secret=password)
    # 64 hex digits are the key itself.
    expect_read(tools, "wifi_password as the key", f"wifi_name=IEEE\nwifi_password={IEEE_PSK.upper()}\n".encode(),
                {}, {"PANEL_WIFI_NAME_HEX": hexed("IEEE"), "PANEL_WIFI_PSK": IEEE_PSK}, said_not=("ignored;",))
    # All the page's options at once, in the page's order.
    expect_read(tools, "layout and dim", b"dim=0.5\nlayout=panel\n", {"PANEL_QUERY": "layout=panel&dim=0.5"})
    expect_read(tools, "dials and dim", b"dim=0.3\ndials=nh1,nh2\n", {"PANEL_QUERY": "dials=nh1,nh2&dim=0.3"})


def group_bad_values(tools, folder):
    key = new_key(folder)
    blob = key.split()[1]
    # (file line, what standard error says of it); each value is left out.
    cases = [
        ("server=300.1.1.1", "server must be an IPv4 address of one PC"),
        ("server=1.2.3", "server must be"),
        ("server=010.1.1.1", "server must be"),
        ("server=-sim.local", "server must be"),
        ("server=sim..local", "server must be"),
        ("server=sim.local.", "server must be"),
        ("server=[::1]:8080", "server must be"),
        ("server=" + ".".join(["a" * 63] * 4), "server must be"),
        ("server=sim:0", "server's port must be a number from 1 to 65535"),
        ("server=1.2.3.4:0", "server's port must be"),
        ("server=1.2.3.4:08080", "server's port must be"),
        # No host at all: nothing to connect to.
        ("server=:8080", "server names no address before its port"),
        ("server=/", "server names no address"),
        ("server=http://", "server names no address"),
        ("server=HTTP:///", "server names no address"),
        ("server=:80/", "server names no address"),
        ("server=http://:9000/", "server names no address"),
        # No one machine's address.
        ("server=0.0.0.0", "server must be an IPv4 address of one PC"),
        ("server=0.1.2.3:8080", "server must be an IPv4 address of one PC"),
        ("server=255.255.255.255", "server must be an IPv4 address of one PC"),
        ("server=224.0.0.251", "server must be an IPv4 address of one PC"),
        ("server=240.0.0.1", "server must be an IPv4 address of one PC"),
        ("server=999.999.999.999:99999", "server must be an IPv4 address of one PC"),
        ("server=sim:65536", "server's port"),
        ("server=sim:80a", "server's port"),
        ("server_name=" + "n" * 64, "server_name is longer than 63"),
        ("server_name=SIM PC", "server_name must be a PC's name"),
        ("server_name=pc;reboot", "server_name must be a PC's name"),
        ("server_name=(pc)", "server_name must be a PC's name"),
        ("server_name=~pc", "server_name must be a PC's name"),
        ("dials=nh3", "dials takes up to 8 of:"),
        ("dials=nh1,,nh2", "dials takes up to 8 of:"),
        ("dials=" + ",".join(["nh1"] * 9), "dials takes at most 8 names"),
        ("layout=tall", "layout must be panel or wide"),
        ("dim=1.5", "dim must be a number from 0.05 to 1"),
        ("dim=10", "dim must be"),
        ("dim=-0.3", "dim must be"),
        ("dim=.", "dim must be"),
        ("dim=30%", "dim must be"),
        ("demo=maybe", "demo must be yes or no"),
        ("wifi_name=" + "w" * 33, "wifi_name is longer than 32 bytes"),
        ("wifi_name=" + "é" * 17, "wifi_name is longer than 32 bytes"),
        ("wifi_name=a\tb", "wifi_name holds a control character"),
        ("wifi_country=GBR", "wifi_country must be the country's two-letter ISO 3166 code"),
        ("wifi_country=G1", "wifi_country must be"),
        ("wifi_country=XX", "wifi_country must be"),
        ("wifi_country=EU", "wifi_country must be"),
        ("wifi_country=uk", "wifi_country UK is no ISO 3166 country code: the code is GB"),
        ("wifi_country=EL", "wifi_country EL is no ISO 3166 country code: the code is GR"),
        ("hostname=-left", "hostname must be 1 to 63 letters"),
        ("hostname=left-", "hostname must be"),
        ("hostname=left.local", "hostname must be"),
        ("hostname=left_1", "hostname must be"),
        ("hostname=" + "h" * 64, "hostname must be"),
        ("ssh_key=ssh-dss " + blob, "ssh_key must start with the key's type"),
        ('ssh_key=command="/bin/sh" ' + key, "ssh_key must start with the key's type"),
        ("ssh_key=ssh-rsa " + blob, "ssh_key: the text after ssh-rsa is not such a key"),
        ("ssh_key=ssh-ed25519 " + blob[:-4], "ssh_key: the text after ssh-ed25519"),
        ("ssh_key=ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAA...", "ssh_key: the text after ssh-ed25519"),
    ]
    for line, reason in cases:
        expect_read(tools, line[:60], b"# note\n" + line.encode() + b"\n", said=(f"line 2: {reason}",))
    # A password given but refused: no Wi-Fi at all, never the open network
    # of that name.
    no_wifi = "line 1: wifi_name is not used: its wifi_password (line 2) cannot be used: no Wi-Fi rather than an open one"
    for password, why in (("short12", "wifi_password must be 8 to 63"), ("p" * 64, "wifi_password must be 8 to 63"),
                          ("0123456789abcdef" * 3 + "0123456789abcdeg", "wifi_password must be 8 to 63"),
                          ("pässwort", "wifi_password must be plain ASCII"),
                          ("correct\u00a0horse", "wifi_password holds a non-breaking space"),
                          ("", "wifi_password has no value"),
                          ("p" * 9000, "longer than 8192 characters"),
                          ("abc #1 defgh", "wifi_password holds ' #', which starts a note: put the whole wifi_password in double quotes")):
        expect_read(tools, f"refused wifi_password {password!r}",
                    f"wifi_name=Hangar\nwifi_password={password}\nwifi_country=GB\n".encode(), {},
                    {"PANEL_WIFI_COUNTRY": "GB"}, said=(f"line 2: {why}", no_wifi), secret=password)
    # The last good password counts when a later one is refused.
    expect_read(tools, "good then refused wifi_password",
                b"wifi_name=Hangar\nwifi_password=good pass 1\nwifi_password=bad\n", {},
                {"PANEL_WIFI_NAME_HEX": hexed("Hangar"), "PANEL_WIFI_PSK": wpa_psk("Hangar", "good pass 1")},
                said=("line 3: wifi_password must be",), said_not=("no Wi-Fi",), secret="good pass 1")
    # A key's comment that could not be kept safely: the key without it.
    key_alone = " ".join(key.split()[:2])
    expect_read(tools, "ssh_key's comment", f"ssh_key={key_alone} it's mine\n".encode(), {},
                {"PANEL_SSH_KEY": key_alone}, said=("line 1: ssh_key's comment",))


def group_file_forms(tools, folder):
    bom = b"\xef\xbb\xbf"
    cases = [
        ("no file", None, {}, {}, ("no such file; the defaults",)),
        ("empty file", b"", {}, {}, ("used: nothing, the defaults",)),
        ("comments and blank lines", b"# server=1.2.3.4\n\n   \n\t# demo=yes\n", {}, {}, ()),
        ("Windows line ends", b"server=1.2.3.4\r\ndemo=yes\r\nlayout=wide\r\n",
         {"PANEL_DEMO": "yes", "PANEL_QUERY": "layout=wide"}, {}, ("line 1: server is not used while demo=yes",)),
        ("byte-order mark", bom + b"hostname=left\r\n", {}, {"PANEL_HOSTNAME": "left"}, ()),
        ("byte-order mark before a comment", bom + b"# notes\r\nhostname=left\r\n", {}, {"PANEL_HOSTNAME": "left"},
         ()),
        ("spaces around = and the key's letter case", b"  Server \t=  10.0.0.2  \nDIM= 0.5\n",
         {"PANEL_SERVER": "10.0.0.2:8080", "PANEL_QUERY": "dim=0.5"}, {}, ()),
        ("no line end on the last line", b"demo=yes", {"PANEL_DEMO": "yes"}, {}, ()),
        ("unknown key", b"demo=yes\ncolour=red\n", {"PANEL_DEMO": "yes"}, {},
         ("line 2: unknown key 'colour'; ignored",)),
        ("unknown key of odd characters", b"w\xc3\xa4rme=1\n", {}, {}, ("line 1: not a known key; ignored",)),
        ("missing value", b"server=\nserver_name = \n", {}, {},
         ("line 1: server has no value; ignored", "line 2: server_name has no value; ignored")),
        ("no =", b"demo yes\n", {}, {}, ("line 1: no '=' in it",)),
        ("only =", b"=yes\n", {}, {}, ("line 1: not a known key",)),
        ("duplicate key: the last wins", b"server=10.0.0.1\nserver=10.0.0.2\n", {"PANEL_SERVER": "10.0.0.2:8080"}, {},
         ("line 2: server again: this line's value is used, not line 1's",)),
        ("duplicate key, the last bad: the good one stays", b"server=10.0.0.1\nserver=10.0.0.300\n",
         {"PANEL_SERVER": "10.0.0.1:8080"}, {}, ("line 2: server must be",)),
        ("a NUL byte", b"hostname=le\x00ft\nserver_name=PC\n", {"PANEL_SERVER_NAME": "PC"}, {},
         ("line 1: hostname must be",)),
        ("a line too long", b"server_name=" + b"x" * 9000 + b"\ndemo=yes\n", {"PANEL_DEMO": "yes"}, {},
         ("line 1: longer than 8192 characters",)),
        # Lines of a few kilobytes with many blanks, read in well under the
        # 30 s read() allows (extglob's patterns took 3 s each).
        ("long lines of blanks", (b"ssh_key=-e touch /tmp/x/steered" * 250 + b"\n") * 8, {}, {},
         ("line 8: ssh_key must start with the key's type",)),
        # The 64 KB limit cuts a line: it is not used shortened.
        ("a line cut at the limit", (b"#" * 99 + b"\n") * 655 + b"server=10.0.0.1\n" + b"#" * 16 + b"\nserver=192.168.1.200\n",
         {"PANEL_SERVER": "10.0.0.1:8080"}, {}, ("is larger than 65536 bytes", "line 658: cut off at the 65536-byte limit")),
        ("the limit at a line's end", (b"#" * 99 + b"\n") * 655 + b"server=10.0.0.1\n" + b"#" * 19 + b"\nserver=10.0.0.2\n",
         {"PANEL_SERVER": "10.0.0.1:8080"}, {}, ("is larger than 65536 bytes",)),
        # Old Mac editors: lone CR line ends.
        ("lone CR line ends", b"# note\rdemo=yes\rlayout=wide\r", {"PANEL_DEMO": "yes", "PANEL_QUERY": "layout=wide"},
         {}, ()),
        ("lone CR, a line of no '='", b"hostname=x\rtouch it\r", {}, {"PANEL_HOSTNAME": "x"},
         ("line 2: no '=' in it",)),
        ("CR LF, LF and CR mixed", b"demo=yes\r\nlayout=wide\rdim=0.5\n", {"PANEL_DEMO": "yes",
                                                                             "PANEL_QUERY": "layout=wide&dim=0.5"}, {}, ()),
        # Notepad's "Unicode" and "Unicode big endian", and UTF-8 with its mark.
        ("UTF-16 LE with its mark", "\ufeffdemo=yes\r\nwifi_name=Café\r\n".encode("utf-16-le"),
         {"PANEL_DEMO": "yes"}, {"PANEL_WIFI_NAME_HEX": hexed("Café")}, ()),
        ("UTF-16 BE with its mark", "\ufeffhostname=left\nwifi_name=Ünter\n".encode("utf-16-be"), {},
         {"PANEL_HOSTNAME": "left", "PANEL_WIFI_NAME_HEX": hexed("Ünter")}, ()),
        ("UTF-16 not whole", b"\xff\xfed\x00\x00\xd8", {}, {},
         ("is marked as UTF-16 (\"Unicode\") but is not such text",)),
        ("UTF-8 with its mark", "\ufeffwifi_name=Café\r\n".encode(), {}, {"PANEL_WIFI_NAME_HEX": hexed("Café")}, ()),
        # Notepad's "ANSI": a line of no valid UTF-8 is Windows-1252.
        ("Windows-1252 Wi-Fi name", b"wifi_name=Caf\xe9 \x80\r\nhostname=left\r\n", {},
         {"PANEL_WIFI_NAME_HEX": hexed("Café €"), "PANEL_HOSTNAME": "left"}, ("line 1: read as Windows-1252",)),
        ("UTF-8 beside a Windows-1252 line", "wifi_name=Caf\u00e9\nserver_name=\u00e9\n".encode() + b"dim=0.5\xe9\n",
         {"PANEL_QUERY": ""}, {"PANEL_WIFI_NAME_HEX": hexed("Café")}, ("line 3: read as Windows-1252",
                                                                       "line 2: server_name must be")),
        ("neither UTF-8 nor Windows-1252", b"wifi_name=Caf\x81\n", {}, {},
         ("line 1: neither UTF-8 nor Windows-1252",)),
        # A space or tab then # starts a note; # inside a value is the value's.
        ("a note after a value", b"demo=yes # try it\nserver_name=PC\t# the left one\n",
         {"PANEL_DEMO": "yes"}, {}, ("line 2: server_name is not used while demo=yes",)),
        ("# in a value", b"server_name=pc#2\n", {"PANEL_SERVER_NAME": "pc#2"}, {}, ()),
        ("a note after a quoted value", b'wifi_name=" Hangar #2 " # upstairs\n', {},
         {"PANEL_WIFI_NAME_HEX": hexed(" Hangar #2 ")}, ()),
        ("a note only", b"server= # none yet\n", {}, {}, ("line 1: server has no value",)),
        ("an unquoted Wi-Fi name with ' #'", b"wifi_name=Hangar # office\n", {}, {},
         ("line 1: wifi_name holds ' #', which starts a note",)),
        ("junk bytes", bytes(range(256)) * 4, {}, {}, ()),
        # One setting makes another unused: it is left out, and said.
        ("server and server_name", b"server_name=PC\nserver=10.0.0.1\n", {"PANEL_SERVER": "10.0.0.1:8080"}, {},
         ("line 1: server_name is not used while server is set",)),
        ("demo and server_name", b"server_name=PC\ndemo=yes\n", {"PANEL_DEMO": "yes"}, {},
         ("line 1: server_name is not used while demo=yes",)),
        ("dials and layout", b"layout=wide\ndials=nh1\n", {"PANEL_QUERY": "dials=nh1"}, {},
         ("line 1: layout is not used while dials is set",)),
        ("password without a name", b"wifi_password=12345678\n", {}, {},
         ("line 1: wifi_password is not used while wifi_name is not set",)),
    ]
    for name, content, page, system, said in cases:
        expect_read(tools, name, content, page, system, said)
    with tempfile.TemporaryDirectory() as scratch:
        # A folder that cannot be made: said, and not 0.
        blocker = os.path.join(scratch, "file")
        open(blocker, "w").close()
        run = subprocess.run([tools.read_settings, os.path.join(scratch, "none"), os.path.join(blocker, "run")],
                             capture_output=True, timeout=30)
        check("an output folder that cannot be made: exit status", 1, run.returncode)
        run = subprocess.run([tools.read_settings, "one"], capture_output=True, timeout=30)
        check("one argument: exit status", 2, run.returncode)
        # Modes: the page's for the kiosk user, the system's for root alone.
        tools.read(scratch, b"demo=yes\n")
        for env, mode in (("page.env", 0o644), ("system.env", 0o600)):
            check(f"{env}'s mode", oct(mode), oct(stat.S_IMODE(os.stat(os.path.join(scratch, "run", env)).st_mode)))


# Values that would steer a shell, an EnvironmentFile or wpa_supplicant's
# file, were they written as they came.
INJECTIONS = ["x';touch {m};'", 'x";touch {m};"', "$(touch {m})", "`touch {m}`", "x\\';touch {m};#", "${{IFS}}x",
              "x&touch {m}", "x>{m}", "x;>{m}", "(>{m})"]


def group_injection(tools, folder):
    marker = os.path.join(folder, "steered")
    key = new_key(folder)
    for value in INJECTIONS:
        value = value.format(m=marker)
        lines = [f"{k}={value}" for k in ("server", "server_name", "dials", "layout", "dim", "demo", "wifi_country",
                                          "hostname")]
        lines += [f"ssh_key={key} {value}", f"wifi_name={value[:32]}", f"wifi_password={value[:63].ljust(8, '-')}"]
        content = "\n".join(lines).encode() + b"\n"
        with tempfile.TemporaryDirectory() as scratch:
            status, stderr, page, system, out = tools.read(scratch, content)
            check(f"{value!r}: exit status", 0, status)
            # Refused wherever a value is no free text; the Wi-Fi texts kept, as hex.
            check(f"{value!r}: page.env", DEFAULT_PAGE, page)
            # A comment that could steer is dropped from the key.
            kept_key = key if re.fullmatch(r"[ -~]*", value) and not re.search(r"['\"\\$`]", value) \
                else " ".join(key.split()[:2])
            kept_key += f" {value}" if kept_key == key else ""
            wifi = {"PANEL_WIFI_NAME_HEX": hexed(value[:32]),
                    "PANEL_WIFI_PSK": wpa_psk(value[:32], value[:63].ljust(8, "-"))}
            check(f"{value!r}: system.env", {**DEFAULT_SYSTEM, "PANEL_SSH_KEY": kept_key, **wifi}, system)
            # A shell reading them takes each value as it is written and runs nothing.
            for env, values in (("page.env", page), ("system.env", system)):
                names = sorted(n for n in values if n != "PANEL_QUERY")
                shell = subprocess.run(["sh", "-c", '. "$1"; shift; for n; do eval "printf \'%s\\n\' \\"\\$$n\\""; done',
                                        "sh", os.path.join(out, env)] + names, capture_output=True, timeout=30)
                check(f"{value!r}: {env} through sh", [values[n] for n in names],
                      shell.stdout.decode("latin-1").split("\n")[:-1])
            apply_into(tools, scratch, out)
        check(f"{value!r}: the marker a steered command would make", False, os.path.exists(marker))


def group_example_file(tools, folder):
    with open(tools.example, "rb") as f:
        text = f.read()
    check("engine-panel.txt: every line ends in CR LF", text.count(b"\n"), text.count(b"\r\n"))
    expect_read(tools, "engine-panel.txt as shipped", text, said_not=("ignored;",))
    # Each example, its # taken away alone, is taken as written; the SSH
    # example is shortened, so no key.
    examples = [line for line in text.decode().split("\r\n") if re.match(r"^#[a-z_]+=", line)]
    named = sorted(line[1:].split("=")[0] for line in examples)
    check("engine-panel.txt: the keys it has examples of",
          sorted(["server", "server_name", "dials", "layout", "dim", "demo", "wifi_name", "wifi_password",
                  "wifi_country", "hostname", "ssh_key"]), named)
    for line in examples:
        key = line[1:].split("=")[0]
        with tempfile.TemporaryDirectory() as scratch:
            # The password is used only with a name.
            extra = b"wifi_name=Hangar\r\n" if key == "wifi_password" else b""
            _, stderr, _, _, _ = tools.read(scratch, extra + text.replace(line.encode(), line[1:].encode()))
            if key == "ssh_key":
                check("engine-panel.txt: the SSH example is refused", True, "ssh_key: the text after" in stderr)
            else:
                check(f"engine-panel.txt: {line}: nothing ignored", True, "; 0 ignored" in stderr)
                check(f"engine-panel.txt: {line}: used", True, f" {key}" in stderr.split("used:")[-1])


def make_root(folder, admin=True, key_partition=True):
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "etc"))
    if key_partition:
        os.makedirs(os.path.join(root, "media/keys"), mode=0o755)
    os.makedirs(os.path.join(root, "home/admin"), mode=0o775)
    os.chmod(os.path.join(root, "home/admin"), 0o775)
    with open(os.path.join(root, "etc/passwd"), "w") as f:
        f.write("root:x:0:0:root:/root:/bin/bash\n")
        f.write(f"kiosk:x:1001:1001::/home/kiosk:/bin/bash\n")
        if admin:
            f.write(f"admin:x:{os.getuid()}:{os.getgid()}::/home/admin:/bin/bash\n")
    with open(os.path.join(root, "etc/hosts"), "w") as f:
        f.write("127.0.0.1\tlocalhost\n127.0.1.1\tengine-panel\n::1\tlocalhost ip6-localhost\n")
    return root


def apply_into(tools, folder, run_folder, root=None):
    root = root or make_root(folder)
    run = subprocess.run([tools.apply_settings, "--root", root, run_folder], capture_output=True, timeout=60)
    return run.returncode, run.stdout.decode(), run.stderr.decode(), root


def read_text(root, path):
    with open(os.path.join(root, path.lstrip("/"))) as f:
        return f.read()


def mode_of(root, path):
    return oct(stat.S_IMODE(os.stat(os.path.join(root, path.lstrip("/"))).st_mode))


def all_text_under(root):
    for top, _, names in os.walk(root):
        for name in names:
            with open(os.path.join(top, name), "rb") as f:
                yield os.path.join(top, name), f.read()


def wpa_psk(ssid, password):
    run = subprocess.run(["wpa_passphrase", ssid], input=password.encode() + b"\n", capture_output=True, timeout=30)
    return re.search(r"^\s*psk=([0-9a-f]{64})$", run.stdout.decode(), re.M).group(1)


WPA_CONF = "/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"
WLAN_NETWORK = "/etc/systemd/network/20-wlan0.network"
KEYS = "/home/admin/.ssh/authorized_keys"


def group_apply(tools, folder):
    key = new_key(folder)
    # Everything set.
    with tempfile.TemporaryDirectory() as scratch:
        settings = f"hostname=left-panel\nwifi_name=IEEE\nwifi_password=password\nwifi_country=gb\nssh_key={key}\n"
        _, _, _, _, out = tools.read(scratch, settings.encode())
        status, stdout, stderr, root = apply_into(tools, scratch, out)
        check("all set: exit status", 0, status)
        check("all set: standard error", "", stderr)
        store = os.path.join(root, "media/keys")
        check("all set: what it would run", ["would run: hostname left-panel",
                                             "would run: systemctl --no-block start wpa_supplicant@wlan0.service",
                                             f"would run: mount -o remount,rw {store}",
                                             f"would run: mount -o remount,ro {store}",
                                             "would run: systemctl --no-block start ssh.service"],
              stdout.splitlines())
        check("/etc/hostname", "left-panel\n", read_text(root, "/etc/hostname"))
        check("/etc/hosts", "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost\n127.0.1.1\tleft-panel\n",
              read_text(root, "/etc/hosts"))
        check("the Wi-Fi file",
              "ctrl_interface=DIR=/run/wpa_supplicant GROUP=netdev\nupdate_config=0\ncountry=GB\nnetwork={\n"
              f"\tssid={hexed('IEEE')}\n\tscan_ssid=1\n\tkey_mgmt=WPA-PSK\n\tpsk={IEEE_PSK}\n}}\n",
              "".join(l for l in read_text(root, WPA_CONF).splitlines(True) if not l.startswith("#")))
        check("the wlan0 network", "[Match]\nName=wlan0\n\n[Network]\nDHCP=yes\n",
              "".join(l for l in read_text(root, WLAN_NETWORK).splitlines(True) if not l.startswith("#")))
        check("authorized_keys", key + "\n", read_text(root, KEYS))
        for path, mode in ((WPA_CONF, 0o600), (WLAN_NETWORK, 0o644), ("/etc/hostname", 0o644), ("/etc/hosts", 0o644),
                           ("/home/admin/.ssh", 0o700), (KEYS, 0o600), ("/home/admin", 0o755),
                           ("/etc/ssh/ssh_host_ed25519_key", 0o600), ("/etc/ssh/ssh_host_rsa_key", 0o600)):
            check(f"{path}'s mode", oct(mode), mode_of(root, path))
        for path in ("/home/admin/.ssh", KEYS):
            info = os.stat(os.path.join(root, path.lstrip("/")))
            check(f"{path}'s owner (admin's in the root's passwd)", (os.getuid(), os.getgid()), (info.st_uid, info.st_gid))
        for path, content in all_text_under(root):
            check(f"{path}: holds the Wi-Fi password in clear", False, b"password" in content)
        # The next boot without Wi-Fi and key, on a root that kept them: gone.
        _, _, _, _, out = tools.read(scratch, b"hostname=left-panel\n")
        status, stdout, stderr, root = apply_into(tools, scratch, out, root)
        check("Wi-Fi and key taken out: exit status", 0, status)
        check("Wi-Fi and key taken out: what it would run", ["would run: hostname left-panel"], stdout.splitlines())
        check("Wi-Fi and key taken out: the card's host keys stay", True,
              os.path.exists(os.path.join(root, "media/keys/ssh/ssh_host_ed25519_key")))
        for path in (WPA_CONF, WLAN_NETWORK, KEYS):
            check(f"Wi-Fi and key taken out: {path} is there", False, os.path.exists(os.path.join(root, path[1:])))
    # Nothing set: nothing changed, nothing started.
    with tempfile.TemporaryDirectory() as scratch:
        _, _, _, _, out = tools.read(scratch, None)
        status, stdout, stderr, root = apply_into(tools, scratch, out)
        check("nothing set: exit status", 0, status)
        check("nothing set: what it would run", "", stdout)
        check("nothing set: /etc/hosts", "127.0.0.1\tlocalhost\n127.0.1.1\tengine-panel\n::1\tlocalhost ip6-localhost\n",
              read_text(root, "/etc/hosts"))
        for path in ("/etc/hostname", WPA_CONF, "/etc/ssh"):
            check(f"nothing set: {path} is there", False, os.path.exists(os.path.join(root, path[1:])))
    # An open network, a name of quotes and a command, and no /etc/hosts yet.
    with tempfile.TemporaryDirectory() as scratch:
        ssid = "it's \"$(x)\" \\"
        _, _, _, _, out = tools.read(scratch, f"wifi_name={ssid}\nhostname=p\n".encode())
        root = make_root(scratch)
        os.remove(os.path.join(root, "etc/hosts"))
        status, _, _, root = apply_into(tools, scratch, out, root)
        check("open network: exit status", 0, status)
        conf = read_text(root, WPA_CONF)
        check("open network: its lines", ["ctrl_interface=DIR=/run/wpa_supplicant GROUP=netdev", "update_config=0",
                                          "network={", f"\tssid={hexed(ssid)}", "\tscan_ssid=1", "\tkey_mgmt=NONE",
                                          "}"], [l for l in conf.splitlines() if not l.startswith("#")])
        check("no /etc/hosts before", "127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n127.0.1.1\tp\n",
              read_text(root, "/etc/hosts"))
    # A password of quotes: hashed as wpa_passphrase hashes it.
    with tempfile.TemporaryDirectory() as scratch:
        ssid, password = "Bob's \"Net\"", "pa's\"s $(w)\\d"
        _, _, _, _, out = tools.read(scratch, f"wifi_name={ssid}\nwifi_password={password}\n".encode())
        status, _, _, root = apply_into(tools, scratch, out)
        check("password of quotes: exit status", 0, status)
        check("password of quotes: the hash", f"\tpsk={wpa_psk(ssid, password)}",
              [l for l in read_text(root, WPA_CONF).splitlines() if "psk=" in l][0])
    # A key but no user admin: said, no host keys, ssh not started.
    with tempfile.TemporaryDirectory() as scratch:
        _, _, _, _, out = tools.read(scratch, f"ssh_key={key}\n".encode())
        status, stdout, stderr, root = apply_into(tools, scratch, out, make_root(scratch, admin=False))
        check("no admin: exit status", 1, status)
        check("no admin: what it would run", "", stdout)
        check("no admin: said", True, "no user admin in /etc/passwd: no SSH" in stderr)
        check("no admin: host keys made", False, os.path.exists(os.path.join(root, "etc/ssh")))
    with tempfile.TemporaryDirectory() as scratch:
        run = subprocess.run([tools.apply_settings, "--root", scratch, os.path.join(scratch, "none")],
                             capture_output=True, timeout=30)
        check("no system.env: exit status", 1, run.returncode)
        run = subprocess.run([tools.apply_settings, "--root"], capture_output=True, timeout=30)
        check("no folder: exit status", 2, run.returncode)


def fingerprint(path):
    run = subprocess.run(["ssh-keygen", "-lf", path], capture_output=True, text=True, timeout=30)
    return run.stdout.split()[1] if run.returncode == 0 else f"none ({run.stderr.strip()})"


def host_keys(tools, root):
    run = subprocess.run([tools.host_keys, "--root", root], capture_output=True, text=True, timeout=120)
    return run.returncode, run.stdout.splitlines(), run.stderr


KINDS = ("rsa", "ecdsa", "ed25519")


def group_host_keys(tools, folder):
    """Each start is a new RAM overlay (etc/ssh forgotten) over one key
    partition (media/keys)."""
    def boots(name, root, prepare=None, count=3):
        store = os.path.join(root, "media/keys")
        seen = []
        for boot in range(count):
            shutil.rmtree(os.path.join(root, "etc/ssh"), ignore_errors=True)
            if boot == 0 and prepare:
                prepare(store)
            status, stdout, stderr = host_keys(tools, root)
            check(f"{name}: start {boot + 1}: exit status (standard error {stderr!r})", 0, status)
            writes = [f"would run: mount -o remount,rw {store}", f"would run: mount -o remount,ro {store}"]
            check(f"{name}: start {boot + 1}: the partition written", writes if boot == 0 else [], stdout)
            seen.append(tuple(fingerprint(os.path.join(root, f"etc/ssh/ssh_host_{k}_key.pub")) for k in KINDS))
            for kind in KINDS:
                for path in (f"etc/ssh/ssh_host_{kind}_key", f"media/keys/ssh/ssh_host_{kind}_key"):
                    check(f"{name}: {path}'s mode", "0o600", mode_of(root, path))
            for path in ("media/keys", "media/keys/ssh"):
                check(f"{name}: {path}'s mode", "0o700", mode_of(root, path))
            check(f"{name}: what a cut write left", [], [n for n in os.listdir(store) if n.startswith(".new-")])
        check(f"{name}: one fingerprint of each kind over {count} starts", 1, len(set(seen)))
        check(f"{name}: the keys are the kept ones", seen[0],
              tuple(fingerprint(os.path.join(store, f"ssh/ssh_host_{k}_key.pub")) for k in KINDS))

    def cut_while_making(store):
        # The power cut before the rename: a half-made folder, no ssh.
        half = os.path.join(store, ".new-AbC123/etc/ssh")
        os.makedirs(half)
        open(os.path.join(half, "ssh_host_rsa_key"), "w").close()

    def not_whole(store):
        os.makedirs(os.path.join(store, "ssh"))
        with open(os.path.join(store, "ssh/ssh_host_ed25519_key"), "w") as f:
            f.write("half")

    for name, prepare in (("first start", None), ("a cut before the rename", cut_while_making),
                          ("a kept folder not whole", not_whole)):
        with tempfile.TemporaryDirectory() as scratch:
            boots(name, make_root(scratch), prepare)
    # No key partition (an older card): keys in RAM, new at each start, said.
    with tempfile.TemporaryDirectory() as scratch:
        root = make_root(scratch, key_partition=False)
        status, stdout, stderr = host_keys(tools, root)
        check("no key partition: exit status", 1, status)
        check("no key partition: said", True, "no key partition (PANELKEYS)" in stderr)
        check("no key partition: keys for this start", "0o600", mode_of(root, "etc/ssh/ssh_host_ed25519_key"))
        # apply-settings says it on the screen too.
        key = new_key(scratch)
        _, _, _, _, out = tools.read(scratch, f"ssh_key={key}\n".encode())
        status, stdout, stderr, _ = apply_into(tools, scratch, out, make_root(os.path.join(scratch, "2"),
                                                                            key_partition=False))
        check("no key partition: apply-settings' exit status", 1, status)
        check("no key partition: ssh still started", ["would run: systemctl --no-block start ssh.service"],
              stdout.splitlines())
        check("no key partition: on the screen", ["apply-settings: the SSH host keys are not the card's own: ssh "
                                                  "shows a new one at each start"],
              read_text(out, "mistakes.txt").splitlines())


def group_time_out(tools, folder):
    """settings-ended after engine-panel-settings.service ended as systemd says."""
    defaults = "".join(f"{k}={v}\n" for k, v in DEFAULT_PAGE.items())
    cases = [
        # (SERVICE_RESULT, page.env before, page.env after, what mistakes.txt gains)
        ("success", None, None, []),
        ("timeout", None, defaults,
         ["engine-panel-settings: the settings took too long to read and apply; the defaults"]),
        ("timeout", "PANEL_DEMO=yes\n", "PANEL_DEMO=yes\n",
         ["engine-panel-settings: the settings took too long to read and apply; the settings read are used, "
          "not all may be applied"]),
        ("signal", None, defaults,
         ["engine-panel-settings: reading and applying the settings ended with signal; the defaults"]),
    ]
    for result, before, after, said in cases:
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "run")
            os.makedirs(out)
            with open(os.path.join(out, "mistakes.txt"), "w") as f:
                f.write("engine-panel.txt: line 1: earlier\n")
            if before is not None:
                with open(os.path.join(out, "page.env"), "w") as f:
                    f.write(before)
            run = subprocess.run([tools.settings_ended, out], env=dict(os.environ, SERVICE_RESULT=result),
                                 capture_output=True, text=True, timeout=30)
            what = f"settings-ended, {result}, page.env {'there' if before else 'missing'}"
            check(f"{what}: exit status", 0, run.returncode)
            page = os.path.join(out, "page.env")
            check(f"{what}: page.env", after, read_text(out, "page.env") if os.path.exists(page) else None)
            check(f"{what}: mistakes.txt", ["engine-panel.txt: line 1: earlier"] + said,
                  read_text(out, "mistakes.txt").splitlines())
            if after is not None:
                check(f"{what}: page.env's mode", "0o644", mode_of(out, "page.env"))


GROUPS = {"good_values": group_good_values, "bad_values": group_bad_values, "file_forms": group_file_forms,
          "injection": group_injection, "example_file": group_example_file, "apply": group_apply,
          "host_keys": group_host_keys, "time_out": group_time_out}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(GROUPS))
        return 0
    pi, group = sys.argv[1:]
    tools = Tools(pi)
    with tempfile.TemporaryDirectory() as folder:
        GROUPS[group](tools, folder)
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{group}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
