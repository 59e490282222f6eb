#!/usr/bin/python3
"""A small web server for the tests, on 127.0.0.1 and a free port.

Every request's path and query goes, one per line, into the log file as it
arrives. Answers:
  /status/<code>          that status, with the body "status <code>"
  /redirect?to=<url>      302 to <url> (the query value taken as it is)
  /slow                   200 with its headers at once and its body "late" 5 s later
  /maintenance/installer_log.php    200 "logged"
  /maintenance/installer_link.php   200 "link:" + the query
  anything else           the file of that name below --root, else 404
With --tls <folder> it makes a certificate authority and a server
certificate for 127.0.0.1 there (ca.pem, server.pem, server.key) and speaks
HTTPS. Once listening it writes its port to --port-file.
"""
import argparse
import http.server
import os
import ssl
import subprocess
import sys
import time
import urllib.parse


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", "/CN=Test CA", "-keyout", "ca.key", "-out", "ca.pem")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", "server.key", "-out", "server.csr")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--tls")
    args = parser.parse_args()
    log = open(args.log, "a", buffering=1)

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **kw):
            super().__init__(*a, directory=args.root, **kw)

        def log_message(self, *a):
            pass

        def reply(self, code, body, headers=()):
            data = body.encode()
            self.send_response(code)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            log.write(self.path + "\n")
            parts = urllib.parse.urlsplit(self.path)
            if parts.path.startswith("/status/"):
                code = int(parts.path[len("/status/"):])
                return self.reply(code, "status %d" % code)
            if parts.path == "/redirect":
                target = parts.query[len("to="):]
                return self.reply(302, "", [("Location", target)])
            if parts.path == "/slow":
                self.send_response(200)
                self.send_header("Content-Length", "4")
                self.end_headers()
                self.wfile.flush()
                time.sleep(5)
                self.wfile.write(b"late")
                return
            if parts.path == "/maintenance/installer_log.php":
                return self.reply(200, "logged")
            if parts.path == "/maintenance/installer_link.php":
                return self.reply(200, "link:" + parts.query)
            return super().do_GET()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if args.tls:
        make_certificates(args.tls)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(args.tls, "server.pem"),
                                os.path.join(args.tls, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    temporary = args.port_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temporary, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
