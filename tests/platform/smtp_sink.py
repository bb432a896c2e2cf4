#!/usr/bin/env python3
"""A minimal SMTP sink for the tests: listens on 127.0.0.1 (free port,
printed on the first line of stdout), accepts AUTH PLAIN/LOGIN with any
credentials and writes each message to <folder>/<n>.eml with the envelope
and the login in <n>.json.

JXC_SMTP_SINK_MODE makes it refuse one step, to show that failures reach the
sender: "reject-auth" (535), "reject-rcpt" (550), "reject-data" (554 after
the message, which is then not kept) or "hang-up" (closes the connection
after the greeting)."""
import base64, json, os, socketserver, sys

FOLDER = sys.argv[1]
MODE = os.environ.get("JXC_SMTP_SINK_MODE", "")
count = 0


class Handler(socketserver.StreamRequestHandler):
    def send(self, line):
        self.wfile.write((line + "\r\n").encode())

    def line(self):
        raw = self.rfile.readline()
        if not raw:
            raise EOFError
        return raw.decode("utf-8", "replace").rstrip("\r\n")

    def handle(self):
        global count
        env = {"from": "", "to": [], "user": "", "password": ""}
        self.send("220 sink ready")
        if MODE == "hang-up":
            return
        try:
            while True:
                cmd = self.line()
                verb = cmd.split(" ")[0].upper()
                if verb in ("EHLO", "HELO"):
                    self.send("250-sink")
                    self.send("250-AUTH PLAIN LOGIN")
                    self.send("250 8BITMIME")
                elif verb == "AUTH":
                    parts = cmd.split(" ")
                    if parts[1].upper() == "PLAIN":
                        data = parts[2] if len(parts) > 2 else None
                        if data is None:
                            self.send("334 ")
                            data = self.line()
                        _, user, pw = base64.b64decode(data).decode().split("\0")
                    else:
                        if len(parts) > 2:
                            user = base64.b64decode(parts[2]).decode()
                        else:
                            self.send("334 VXNlcm5hbWU6")
                            user = base64.b64decode(self.line()).decode()
                        self.send("334 UGFzc3dvcmQ6")
                        pw = base64.b64decode(self.line()).decode()
                    env["user"], env["password"] = user, pw
                    if MODE == "reject-auth":
                        self.send("535 authentication failed")
                    else:
                        self.send("235 ok")
                elif verb == "MAIL":
                    env["from"] = cmd.split(":", 1)[1].strip().split(" ")[0].strip("<>")
                    self.send("250 ok")
                elif verb == "RCPT":
                    if MODE == "reject-rcpt":
                        self.send("550 no such mailbox")
                        continue
                    env["to"].append(cmd.split(":", 1)[1].strip().strip("<>"))
                    self.send("250 ok")
                elif verb == "DATA":
                    self.send("354 go")
                    lines = []
                    while True:
                        l = self.rfile.readline()
                        if l in (b".\r\n", b".\n"):
                            break
                        if l.startswith(b".."):
                            l = l[1:]
                        lines.append(l)
                    if MODE == "reject-data":
                        self.send("554 message refused")
                        continue
                    count += 1
                    base = os.path.join(FOLDER, str(count))
                    with open(base + ".eml", "wb") as f:
                        f.write(b"".join(lines))
                    with open(base + ".json", "w") as f:
                        json.dump(env, f)
                    self.send("250 queued")
                elif verb == "QUIT":
                    self.send("221 bye")
                    return
                elif verb in ("RSET", "NOOP"):
                    self.send("250 ok")
                else:
                    self.send("502 no")
        except (EOFError, ConnectionError):
            return


socketserver.TCPServer.allow_reuse_address = True
with socketserver.TCPServer(("127.0.0.1", 0), Handler) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()
