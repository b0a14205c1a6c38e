#!/usr/bin/env python3
"""Pages for the browser tests, on 127.0.0.1 at a free port written to PORTFILE.

/remote.html      a remote page with a vop: link, a mailto: link and a frame
/click.html       a remote page with a mailto: link to click at (10, 10)-(210, 50)
/echo             echoes the request's headers as a page
/form             echoes a posted form body as a page
/missing          answers 404 with a page
/to-vop           redirects to a vop: URL
/slow             answers after 5 seconds
usage: page_server.py PORTFILE
"""
import http.server
import sys
import time

REMOTE = b"""<html><head><title>Remote page</title></head><body>
<a id="vop" href="vop:Greet=from%20remote">call</a>
<a id="mail" href="mailto:remote@example.org">mail</a>
<p id="p">remote text</p>
</body></html>"""


CLICK = b"""<html><head><title>Click</title></head><body style="margin:0">
<a id="mail" href="mailto:clicked@example.org"
   style="position:absolute;left:10px;top:10px;width:200px;height:40px;display:block;background:#ccc">mail</a>
</body></html>"""


class Pages(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def page(self, status, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/remote.html":
            self.page(200, REMOTE)
        elif path == "/click.html":
            self.page(200, CLICK)
        elif path == "/echo":
            lines = "".join("<li>%s: %s</li>" % (k, v) for k, v in self.headers.items())
            self.page(200, ("<html><head><title>echo</title></head><body><ul id='h'>%s</ul></body></html>" % lines).encode())
        elif path == "/missing":
            self.page(404, b"<html><body>not here</body></html>")
        elif path == "/to-vop":
            self.send_response(302)
            self.send_header("Location", "vop:Greet=redirected")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/slow":
            time.sleep(5)
            self.page(200, b"<html><body>late</body></html>")
        else:
            self.page(404, b"<html><body>unknown</body></html>")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        self.page(200, ("<html><head><title>posted</title></head><body><p id='body'>%s</p></body></html>" % body).encode())


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
    server.daemon_threads = True
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
