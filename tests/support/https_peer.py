#!/usr/bin/env python3
"""HTTPS peer for the telemedicine tests: answers each POST with the next scripted answer and
keeps every request it was sent.

usage: https_peer.py CERT KEY SCRIPT.json REQUEST_DIR PORT_FILE
SCRIPT is a list of answers: {"status": 200, "body": "...", "delay": 0, "drop": false,
"location": "...", "endless": false}; the last one repeats. An endless answer sends its body and then
filler without end, until the client goes away (or a bound of 2 GB or 120 s). The port listened on is written to PORT_FILE."""
import http.server
import json
import os
import socket
import ssl
import sys
import time

cert, key, script_file, request_dir, port_file = sys.argv[1:6]
with open(script_file) as f:
    script = json.load(f)
count = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        global count
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        answer = script[min(count, len(script) - 1)]
        with open(os.path.join(request_dir, "%d.body" % count), "wb") as f:
            f.write(body)
        with open(os.path.join(request_dir, "%d.head" % count), "w") as f:
            f.write(self.requestline + "\n" + str(self.headers))
        count += 1
        if answer.get("delay"):
            time.sleep(answer["delay"])
        if answer.get("drop"):
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        data = answer.get("body", "").encode("utf-8", "surrogateescape")
        if answer.get("endless"):
            self.send_endless(answer.get("status", 200), data)
            return
        self.send_response(answer.get("status", 200))
        if "location" in answer:
            self.send_header("Location", answer["location"])
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def send_endless(self, status, data):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        filler = b"x" * 65536
        sent, start = 0, time.monotonic()
        try:
            self.wfile.write(data)
            while sent < 2 << 30 and time.monotonic() - start < 120:
                self.wfile.write(filler)
                sent += len(filler)
        except (OSError, ssl.SSLError):
            pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
tmp = port_file + ".tmp"
with open(tmp, "w") as f:
    f.write(str(server.server_address[1]))
os.rename(tmp, port_file)
server.serve_forever()
