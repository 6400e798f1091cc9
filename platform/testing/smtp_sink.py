#!/usr/bin/env python3
"""The tests' SMTP server on 127.0.0.1 (python3-aiosmtpd).

  smtp_sink.py --mode plain|starttls|tls --dir FOLDER [--cert C --key K]
               [--user U --password P]

Modes: plain (no TLS), starttls (STARTTLS required before anything else),
tls (TLS from the first byte). AUTH LOGIN and PLAIN are offered with the one
test account; authentication is not required. Recipients at the domain
"refuse.example" are refused (550). Each message accepted is saved in FOLDER
as NNN.eml (the bytes received) and NNN.json (what a test reads: envelope,
decoded headers, body, attachments in base64, the account and mechanism
used). Prints "PORT <n>" once listening on a free port, then runs until
stdin closes or it is terminated.
"""
import argparse
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@refuse.example"):
            return "550 5.1.1 Destinataire refusé"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = ""
        attachments = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                attachments.append({
                    "name": part.get_filename(),
                    "base64": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
                })
            elif part.get_content_type() == "text/plain" and not body:
                body = part.get_content()
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": {k: str(v) for k, v in msg.items()},
            "subject": str(msg.get("Subject", "")),
            "to": str(msg.get("To", "")),
            "body": body,
            "attachments": attachments,
            "auth_user": getattr(session, "sink_user", None),
            "auth_mechanism": getattr(session, "sink_mechanism", None),
            # STARTTLS sets session.ssl; TLS from the first byte shows on the transport.
            "tls": session.ssl is not None
                   or (server.transport is not None and server.transport.get_extra_info("ssl_object") is not None),
        }
        with self.lock:
            self.count += 1
            name = os.path.join(self.folder, "%03d" % self.count)
        with open(name + ".eml", "wb") as f:
            f.write(raw)
        with open(name + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(name + ".json.tmp", name + ".json")
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--dir", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    a = p.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and a.user
                and auth_data.login.decode() == a.user and auth_data.password.decode() == a.password):
            session.sink_user = a.user
            session.sink_mechanism = mechanism
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
    kwargs = dict(hostname="127.0.0.1", port=free_port(), authenticator=authenticator,
                  auth_require_tls=False, auth_required=False)
    if a.mode == "tls":
        kwargs["ssl_context"] = context
    elif a.mode == "starttls":
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    controller = Controller(Handler(a.dir), **kwargs)
    controller.start()
    print("PORT %d" % controller.port, flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
