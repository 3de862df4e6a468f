#!/usr/bin/env python3
"""A stand-in for engine-sim's web server, for the page's own tests: serves
the web folder's files and pushes readings over the WebSocket /live, with
messages engine-sim never sends (other lengths, text) on request. 127.0.0.1
only, on a port the system picks, printed as engine-sim prints it.

    page_stand_in.py FOLDER [NAME=VALUE,...]

Each line on standard input is sent to every page as it is: "values
NAME=VALUE,..." as a reading message, "bytes N" as a binary message of N
bytes of 0x40 (each double 2.0 in every byte pattern), "text T" as a text
message. As engine-sim, it sends the current readings again every second;
"silent" stops that and every other message, with the connections left open
(a server whose power or network went).
"""

import base64
import hashlib
import http.server
import os
import socketserver
import struct
import sys
import threading
import time

NAMES = ["Torque1", "Torque2", "PropRPM1", "PropRPM2", "ITT1", "ITT2", "NH1", "NL1", "NH2", "NL2"]
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png"}
GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def reading_message(text):
    values = dict.fromkeys(NAMES, 0.0)
    for item in filter(None, text.split(",")):
        name, value = item.split("=")
        values[name] = float(value)
    return struct.pack("<10d", *(values[name] for name in NAMES))


class Pages:
    def __init__(self, first):
        self.lock = threading.Lock()
        self.sockets = []
        self.current = first
        self.silent = False

    def send(self, opcode, payload):
        frame = bytes([0x80 | opcode, len(payload)]) if len(payload) < 126 else \
            bytes([0x80 | opcode, 126]) + struct.pack("!H", len(payload))
        with self.lock:
            if self.silent:
                return
            if opcode == 2 and len(payload) == 80:
                self.current = payload
            for sock in list(self.sockets):
                try:
                    sock.sendall(frame + payload)
                except OSError:
                    self.sockets.remove(sock)

    def add(self, sock):
        with self.lock:
            sock.sendall(bytes([0x82, 80]) + self.current)
            self.sockets.append(sock)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        target = self.path.split("?", 1)[0]  # the page's options are its own
        if target == "/live":
            key = self.headers.get("Sec-WebSocket-Key", "")
            accept = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
            self.send_response(101)
            self.send_header("Upgrade", "websocket")
            self.send_header("Connection", "Upgrade")
            self.send_header("Sec-WebSocket-Accept", accept)
            self.end_headers()
            self.wfile.flush()
            self.server.pages.add(self.connection)
            # Held open until the page goes: whatever it sends is read and dropped.
            while self.connection.recv(4096):
                pass
            return
        name = "index.html" if target == "/" else target.lstrip("/")
        path = os.path.join(self.server.folder, name)
        if "/" in name or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = sys.argv[1]
    server.pages = Pages(reading_message(sys.argv[2] if len(sys.argv) > 2 else ""))
    threading.Thread(target=server.serve_forever, daemon=True).start()

    def repeat():
        while True:
            time.sleep(1)
            server.pages.send(2, server.pages.current)

    threading.Thread(target=repeat, daemon=True).start()
    print(f"web port: {server.server_address[1]}", flush=True)
    for line in sys.stdin:
        kind, _, rest = line.rstrip("\n").partition(" ")
        if kind == "values":
            server.pages.send(2, reading_message(rest))
        elif kind == "bytes":
            server.pages.send(2, b"\x40" * int(rest))
        elif kind == "text":
            server.pages.send(1, rest.encode())
        elif kind == "silent":
            server.pages.silent = True


if __name__ == "__main__":
    main()
