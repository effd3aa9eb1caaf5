#!/usr/bin/env python3
"""Serves the web build on this machine only, as a host would: each file's compressed copy
(the build writes NAME.br and NAME.gz beside NAME) with its Content-Encoding when the browser
takes it, the types a host gives the page's files, and revalidation on every load so that a new
build is seen at once.

    scripts/web_serve.py [--port 8080] [--directory build/web]
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".rec": "application/octet-stream",
}
# The order a host prefers them in: brotli is the smaller.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The codings an Accept-Encoding header takes, without those it refuses with q=0."""
    taken = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        params = params.replace(" ", "")
        if name and params not in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
            taken.add(name.lower())
    return taken


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def send(self, body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        path = urllib.parse.unquote(path)
        if path.endswith("/"):
            path += "index.html"
        file = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        # Only files inside the served folder, and never a compressed copy by its own name.
        if (not file.startswith(self.root + os.sep) or not os.path.isfile(file)
                or file.endswith((".gz", ".br"))):
            self.send_error(404)
            return
        kind = TYPES.get(os.path.splitext(file)[1], "application/octet-stream")
        encoding, sent = None, file
        taken = accepted(self.headers.get("Accept-Encoding", ""))
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(file + suffix):
                encoding, sent = name, file + suffix
                break
        stat = os.stat(sent)
        tag = '"%x-%x%s"' % (int(stat.st_mtime_ns), stat.st_size, "-" + encoding if encoding else "")
        status = 304 if self.headers.get("If-None-Match") == tag else 200
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if status == 304:
            self.end_headers()
            return
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(sent, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)

    def log_message(self, form, *args):
        if os.environ.get("REDRUN_SERVE_QUIET") != "1":
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), form % args))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--directory", default="build/web")
    args = parser.parse_args()
    Handler.root = os.path.realpath(args.directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print("Red Run: http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
