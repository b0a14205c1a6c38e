#!/usr/bin/python3
"""The peers of the network tests, run inside the tests' own network namespace.

usage: peers.py MODE FOLDER
  MODE normal: HTTP on 80, HTTPS on 443 (FOLDER/cert.pem, key.pem), an untrusted HTTPS server on 8443
               (FOLDER/other-cert.pem, other-key.pem), FTP on 21 (user "user", password "pass", home
               FOLDER/ftp), a silent server on 9000, a UDP echo peer on 7000.
  MODE silent: servers on 21, 80 and 443 that accept and never say a word.
Writes FOLDER/ready once every server listens.
"""
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MODE, FOLDER = sys.argv[1], sys.argv[2]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, body, status=200, headers=(), length=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def answer(self):
        path = self.path
        size = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(size) if size else b""
        if path == "/hello":
            return self.reply(b"hello world", headers=[("Content-Type", "text/plain"),
                                                      ("Last-Modified", "Tue, 15 Dec 2026 10:00:00 GMT")])
        if path == "/script":
            return self.reply(b'")system.message("ran")&x&(\x8e\x0e\x1a')
        if path == "/zero":
            return self.reply(b"ab\0cd")
        if path == "/echo":
            lines = [
                "verb " + self.command,
                "referrer " + self.headers.get("Referer", "-"),
                "agent " + self.headers.get("User-Agent", "-"),
                "x-test " + self.headers.get("X-Test", "-"),
                "x-other " + self.headers.get("X-Other", "-"),
                "type " + self.headers.get("Content-Type", "-"),
                "expect " + self.headers.get("Expect", "-"),
                "auth " + self.headers.get("Authorization", "-"),
                "body " + body.decode("latin-1"),
            ]
            return self.reply(("|".join(lines)).encode("latin-1"))
        if path.startswith("/big/"):
            n = int(path[5:])
            data = bytes((i * 7) % 251 for i in range(n))
            return self.reply(data)
        if path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"one ", b"two ", b"three"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        if path == "/redirect":
            return self.reply(b"moved", status=302, headers=[("Location", "/hello")])
        if path == "/loop":
            return self.reply(b"", status=302, headers=[("Location", "/loop")])
        if path == "/tofile":
            return self.reply(b"", status=302, headers=[("Location", "file:///etc/passwd")])
        if path == "/tofile-ftp":
            return self.reply(b"", status=302, headers=[("Location", "ftp://127.0.0.1/secret.txt")])
        if path == "/many-headers":
            headers = [("X-Filler-%d" % i, "v" * 60) for i in range(40)]
            headers.append(("X-Long", "L" * 3000))
            headers.append(("Content-Type", "text/x-long; charset=utf-8"))
            return self.reply(b"ok", headers=headers)
        if path == "/false-length":
            self.send_response(200)
            self.send_header("Content-Length", "1000000000000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b"x" * 65536)
            except OSError:
                return
        if path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"early")
            self.wfile.flush()
            time.sleep(30)
            return
        if path == "/slow-headers":
            time.sleep(30)
            return
        return self.reply(b"not here", status=404, headers=[("Content-Type", "text/plain")])

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = answer


def serve_http(port, cert=None, key=None):
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()


def serve_silent(port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    held = []

    def run():
        while True:
            connection, _ = listener.accept()
            held.append(connection)  # kept open, never answered

    threading.Thread(target=run, daemon=True).start()


def serve_udp_echo(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))

    def run():
        while True:
            data, sender = sock.recvfrom(65536)
            sock.sendto(b"echo:" + data, sender)

    threading.Thread(target=run, daemon=True).start()


def serve_ftp(port):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.basicConfig(level=logging.ERROR)
    home = os.path.join(FOLDER, "ftp")
    os.makedirs(os.path.join(home, "inbox"), exist_ok=True)
    with open(os.path.join(home, "secret.txt"), "w") as f:
        f.write("ftp file text")
    authorizer = DummyAuthorizer()
    authorizer.add_user("user", "pass", home, perm="elradfmwMT")
    authorizer.add_anonymous(home)
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()


if MODE == "normal":
    serve_http(80)
    serve_http(443, os.path.join(FOLDER, "cert.pem"), os.path.join(FOLDER, "key.pem"))
    serve_http(8443, os.path.join(FOLDER, "other-cert.pem"), os.path.join(FOLDER, "other-key.pem"))
    serve_ftp(21)
    serve_silent(9000)
    serve_udp_echo(7000)
else:
    for port in (21, 80, 443):
        serve_silent(port)

with open(os.path.join(FOLDER, "ready"), "w") as f:
    f.write("ready\n")
while True:
    time.sleep(3600)
