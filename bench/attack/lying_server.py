#!/usr/bin/env python3
"""A server that lies to the client: a TLS relay between a real client and a real server's control
port that hands every message of the server to a rewrite before the client reads it.

  lying_server.py LISTEN_PORT SERVER_PORT CERT KEY REWRITE_MODULE [LOG]

REWRITE_MODULE is a Python file defining rewrite(message: str) -> str, applied to each whole message
("<data ...>...</data>") the server sends, and rewrite_request(message) (when it defines one) to each the
client sends, which lets the relay play a hostile client with the real client's data channel; LOG (optional) receives every message both ways, cut to
2,000 characters. One relay thread per connection; it ends when either side closes."""
import importlib.util
import select
import socket
import ssl
import sys
import threading

listen_port, server_port, cert, key, module_path = sys.argv[1:6]
log_path = sys.argv[6] if len(sys.argv) > 6 else None
spec = importlib.util.spec_from_file_location("rewrite", module_path)
rewrite_module = importlib.util.module_from_spec(spec)
spec.loader.exec_module(rewrite_module)
log_lock = threading.Lock()


def log(direction, text):
    if not log_path:
        return
    with log_lock, open(log_path, "a") as out:
        out.write("%s %d %s\n" % (direction, len(text), text[:2000]))


class Direction:
    """The bytes of one side not yet cut into whole messages."""

    def __init__(self, source, sink, label, rewrite):
        self.source, self.sink, self.label, self.rewrite = source, sink, label, rewrite
        self.buffer = b""

    def step(self):
        try:
            chunk = self.source.recv(1 << 16)
        except (ssl.SSLWantReadError, ssl.SSLWantWriteError, BlockingIOError):
            return True
        if not chunk:
            return False
        self.buffer += chunk
        while True:
            end = self.buffer.find(b"</data>")
            if end < 0:
                return True
            end += len(b"</data>")
            if self.buffer[end:end + 1] == b"\n":
                end += 1
            message, self.buffer = self.buffer[:end].decode("utf-8", "surrogateescape"), self.buffer[end:]
            log(self.label, message)
            rewrite = rewrite_module.rewrite if self.rewrite else getattr(rewrite_module, "rewrite_request", None)
            if rewrite:
                message = rewrite(message)
                log(self.label + "*", message)
            self.sink.settimeout(None)
            self.sink.sendall(message.encode("utf-8", "surrogateescape"))
            self.sink.settimeout(0)


def relay(client, upstream):
    # One thread drives both TLS connections: an SSL object is never used by two threads at once.
    sides = {client: Direction(client, upstream, ">", False), upstream: Direction(upstream, client, "<", True)}
    # Non-blocking reads tried on both sides after every wake: TLS may hold a whole record in its own
    # buffer, which neither select nor pending() shows.
    for side in sides:
        side.settimeout(0)
    try:
        while True:
            select.select(list(sides), [], [], 0.05)
            for side in sides:
                if not sides[side].step():
                    return
    except (OSError, ssl.SSLError) as error:
        log("!", str(error))
    finally:
        for side in sides:
            try:
                side.close()
            except OSError:
                pass


def serve(client_raw, server_context, client_context):
    try:
        client = server_context.wrap_socket(client_raw, server_side=True)
        upstream = client_context.wrap_socket(socket.create_connection(("127.0.0.1", int(server_port))))
    except (OSError, ssl.SSLError) as error:
        log("!", str(error))
        client_raw.close()
        return
    relay(client, upstream)


def main():
    server_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server_context.load_cert_chain(cert, key)
    client_context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    client_context.check_hostname = False
    client_context.verify_mode = ssl.CERT_NONE
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(listen_port)))
    listener.listen(16)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, server_context, client_context), daemon=True).start()


main()
