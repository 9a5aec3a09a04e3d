"""A small HTTP(S) server for the update and error-report tests.

Serves the files of --root to GET requests and stores the body and headers of each POST
in --posts. Listens on 127.0.0.1 on a free port, prints "PORT <n>" once it listens, and
ends when its standard input closes (the test that started it ended)."""
import argparse
import http.server
import os
import ssl
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--posts", default="")
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    args = parser.parse_args()

    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def __init__(self, *a, **kw):
            super().__init__(*a, directory=args.root, **kw)

        def log_message(self, *a):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if args.posts:
                count = len([n for n in os.listdir(args.posts) if n.endswith(".body")])
                base = os.path.join(args.posts, "post%d" % (count + 1))
                with open(base + ".headers", "w") as f:
                    f.write("Path: %s\n" % self.path)
                    for name, value in self.headers.items():
                        f.write("%s: %s\n" % (name, value))
                with open(base + ".tmp", "wb") as f:
                    f.write(body)
                os.rename(base + ".tmp", base + ".body")
            answer = b"OK"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)

    class Server(http.server.ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            pass  # clients that give up early (cancelled downloads) are expected

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
