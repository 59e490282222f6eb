#!/usr/bin/python3
"""The AI assistant's pipe server as the tests need it.

Started as the GPT client starts it:
  gpt_pipe_server.py PipeServer <pipe name> <buffer size> <options>
where <options> is a comma-separated list of
  delay=<ms>    wait this long before the pipe exists
  busy=<ms>     once the pipe exists, keep its queue of waiting clients full
                for this long
  record=<path> write the arguments, then every request, one per line (as
                Python's repr), to this file
The pipe "\\\\.\\pipe\\NAME" is the Unix domain socket NAME in the private
folder "tessaron-pipes-<uid>" of $XDG_RUNTIME_DIR (when absolute) or /tmp.
Messages are frames: a 4-byte little-endian length, then that many bytes.
Only a client of this user is served.

Replies (UTF-8):
  $setGPTLang <x>   "lang:<x>"
  $initGPT <x>      "init:<x>"
  $askGPT big <n>   <n> bytes "0123456789" repeated, cut to <n>
  $askGPT zero      "before" NUL "after"
  $askGPT silent    no reply; the server waits for the client to go
  $askGPT <x>       "echo:<x>"
  anything else     "unknown:<request>"
The server serves one client and ends when it goes, or after 60 seconds
without one; the socket is removed at the end.
"""
import os
import socket
import stat
import struct
import sys
import time

PREFIX = "\\\\.\\pipe\\"
IDLE_SECONDS = 60


def socket_path(pipe_name):
    if pipe_name[:len(PREFIX)].lower() != PREFIX:
        sys.exit("not a pipe name: %r" % pipe_name)
    base = os.environ.get("XDG_RUNTIME_DIR", "")
    if not base.startswith("/"):
        base = "/tmp"
    base = base.rstrip("/") or "/"
    folder = os.path.join(base, "tessaron-pipes-%d" % os.geteuid())
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    info = os.lstat(folder)
    if (not stat.S_ISDIR(info.st_mode) or info.st_uid != os.geteuid()
            or info.st_mode & 0o077):
        sys.exit("the pipe folder is not private: %s" % folder)
    return os.path.join(folder, pipe_name[len(PREFIX):])


def read_exact(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_frame(conn):
    header = read_exact(conn, 4)
    if header is None:
        return None
    return read_exact(conn, struct.unpack("<I", header)[0])


def write_frame(conn, data):
    conn.sendall(struct.pack("<I", len(data)) + data)


def reply_to(request):
    text = request.decode("utf-8", "replace")
    if text.startswith("$setGPTLang "):
        return ("lang:" + text[12:]).encode()
    if text.startswith("$initGPT "):
        return ("init:" + text[9:]).encode()
    if text.startswith("$askGPT "):
        prompt = text[8:]
        if prompt.startswith("big "):
            size = int(prompt[4:])
            return (b"0123456789" * (size // 10 + 1))[:size]
        if prompt == "zero":
            return b"before\0after"
        if prompt == "silent":
            return None
        return ("echo:" + prompt).encode()
    return ("unknown:" + text).encode()


def main():
    if len(sys.argv) != 5 or sys.argv[1] != "PipeServer":
        sys.exit("usage: gpt_pipe_server.py PipeServer <pipe> <size> <options>")
    options = {}
    for item in sys.argv[4].split(","):
        if "=" in item:
            key, value = item.split("=", 1)
            options[key] = value
    record = None
    if "record" in options:
        record = open(options["record"], "a", encoding="utf-8")
        record.write(repr(sys.argv[1:]) + "\n")
        record.flush()

    time.sleep(int(options.get("delay", "0")) / 1000.0)
    path = socket_path(sys.argv[2])
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind(path)
        os.chmod(path, 0o600)
        busy = int(options.get("busy", "0"))
        if busy > 0:
            # A queue of length 0 holds one waiting client: this one.
            listener.listen(0)
            blocker = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            blocker.setblocking(False)
            blocker.connect(path)
            time.sleep(busy / 1000.0)
            listener.accept()[0].close()
            blocker.close()
        listener.listen(1)
        listener.settimeout(IDLE_SECONDS)
        while True:
            conn, _ = listener.accept()
            conn.settimeout(None)
            creds = conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                    struct.calcsize("3i"))
            if struct.unpack("3i", creds)[1] == os.geteuid():
                break
            conn.close()
        while True:
            request = read_frame(conn)
            if request is None:
                break
            if record:
                record.write(repr(request) + "\n")
                record.flush()
            reply = reply_to(request)
            if reply is not None:
                write_frame(conn, reply)
        conn.close()
    except socket.timeout:
        pass
    finally:
        listener.close()
        try:
            os.unlink(path)
        except OSError:
            pass


if __name__ == "__main__":
    main()
