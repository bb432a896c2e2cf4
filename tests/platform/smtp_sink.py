#!/usr/bin/env python3
"""The local mail server of the tests, on Debian's aiosmtpd.

smtp_sink.py FOLDER CERT KEY MODE
Listens on 127.0.0.1 (a free port, printed on the first line of stdout) and
accepts AUTH PLAIN/LOGIN with any credentials. Each message goes to
FOLDER/<n>.eml, its envelope, the login and whether the connection was
encrypted to FOLDER/<n>.json; every login and every message data to
FOLDER/events.log, one line each ("auth <user> tls|clear", "data").

MODE is a comma-separated list of words:
  (none)             STARTTLS offered; a login only after it
  starttls-required  STARTTLS offered and required before any mail
  implicit           TLS from the first byte (as on port 465)
  plain              no encryption at all; a login is taken in the clear
  reject-auth        every login refused (535)
  reject-password=P  a login with the password P refused (535)
  reject-rcpt        every recipient refused as unknown (550)
  reject-rcpt=A      the recipient A refused as unknown (550)
  reject-data        the message refused after its data (554)
  hang-up            the connection closed right after the greeting
  stall-data         no answer after the message data, ever
"""
import asyncio, json, os, ssl, sys

from aiosmtpd.smtp import SMTP, AuthResult

FOLDER, CERT, KEY = sys.argv[1:4]
MODES = set(filter(None, (sys.argv[4] if len(sys.argv) > 4 else "").split(",")))
count = 0


def valued(word):
    return {m.split("=", 1)[1] for m in MODES if m.startswith(word + "=")}


def event(text):
    with open(os.path.join(FOLDER, "events.log"), "a") as f:
        f.write(text + "\n")


def encrypted(server):
    return "implicit" in MODES or server._tls_protocol is not None


def authenticator(server, session, envelope, mechanism, auth_data):
    user = auth_data.login.decode("utf-8", "replace")
    event("auth %s %s" % (user, "tls" if encrypted(server) else "clear"))
    session.jxc_login = (user, auth_data.password.decode("utf-8", "replace"))
    refused = "reject-auth" in MODES or auth_data.password.decode("utf-8", "replace") in valued("reject-password")
    return AuthResult(success=not refused, handled=False)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "reject-rcpt" in MODES or address in valued("reject-rcpt"):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown in local recipient table" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 Ok"

    async def handle_DATA(self, server, session, envelope):
        global count
        event("data")
        if "stall-data" in MODES:
            await asyncio.sleep(3600)
        if "reject-data" in MODES:
            return "554 5.7.1 Message rejected: looks like spam"
        count += 1
        base = os.path.join(FOLDER, str(count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        user, password = getattr(session, "jxc_login", ("", ""))
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos, "user": user, "password": password,
                       "tls": encrypted(server)}, f)
        return "250 2.0.0 Ok: queued as %d" % count


class Server(SMTP):
    async def _handle_client(self):
        if "hang-up" in MODES:
            await self.push("220 sink ready")
            self.transport.close()
            return
        return await super()._handle_client()


def tls_context():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(CERT, KEY)
    return context


def factory():
    implicit = "implicit" in MODES
    plain = "plain" in MODES
    return Server(Handler(), hostname="sink.test", authenticator=authenticator,
                  tls_context=None if implicit or plain else tls_context(),
                  require_starttls="starttls-required" in MODES,
                  auth_require_tls=not (implicit or plain))


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0,
                                      ssl=tls_context() if "implicit" in MODES else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
