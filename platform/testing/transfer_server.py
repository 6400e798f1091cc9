#!/usr/bin/env python3
"""The tests' FTP or SFTP server on 127.0.0.1.

  transfer_server.py --protocol ftp|sftp --dir FOLDER --user U --password P
                     [--hostkey FILE] [--port N]

ftp: python3-pyftpdlib, one account whose home is FOLDER (every right).
sftp: python3-paramiko, password authentication of the one account, the
host key read from FILE (an RSA key made there when the file does not
exist), the SFTP subsystem with FOLDER as its root ("/" is FOLDER).
Prints "PORT <n>" once listening (on a free port unless --port), then runs
until stdin closes or it is terminated.
"""
import argparse
import os
import socket
import sys
import threading


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_for_stdin_close():
    try:
        while sys.stdin.read(1):
            pass
    except Exception:
        pass


def run_ftp(args, port):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.dir, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.masquerade_address = None
    server = FTPServer(("127.0.0.1", port), handler)
    print("PORT %d" % port, flush=True)
    threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.2}, daemon=True).start()
    wait_for_stdin_close()
    server.close_all()


def run_sftp(args, port):
    import paramiko
    from paramiko import SFTPServer, SFTPServerInterface, SFTPAttributes, SFTPHandle, SFTP_OK
    from paramiko.sftp import SFTP_NO_SUCH_FILE, SFTP_PERMISSION_DENIED, SFTP_FAILURE

    if os.path.exists(args.hostkey):
        host_key = paramiko.RSAKey(filename=args.hostkey)
    else:
        host_key = paramiko.RSAKey.generate(2048)
        host_key.write_private_key_file(args.hostkey)
    root = os.path.realpath(args.dir)

    def local(path):
        path = "/" + path.lstrip("/")
        full = os.path.realpath(os.path.join(root, os.path.normpath(path).lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            full = root
        return full

    def errno_code(e):
        return SFTPServer.convert_errno(e.errno)

    class Handle(SFTPHandle):
        def stat(self):
            try:
                return SFTPAttributes.from_stat(os.fstat(self.readfile.fileno()))
            except OSError as e:
                return errno_code(e)

    class Sftp(SFTPServerInterface):
        def canonicalize(self, path):
            return "/" + os.path.normpath("/" + path).lstrip("/")

        def list_folder(self, path):
            try:
                out = []
                d = local(path)
                for name in sorted(os.listdir(d)):
                    attr = SFTPAttributes.from_stat(os.lstat(os.path.join(d, name)))
                    attr.filename = name
                    out.append(attr)
                return out
            except OSError as e:
                return errno_code(e)

        def stat(self, path):
            try:
                return SFTPAttributes.from_stat(os.stat(local(path)))
            except OSError as e:
                return errno_code(e)

        def lstat(self, path):
            try:
                return SFTPAttributes.from_stat(os.lstat(local(path)))
            except OSError as e:
                return errno_code(e)

        def open(self, path, flags, attr):
            p = local(path)
            try:
                fd = os.open(p, flags | getattr(os, "O_BINARY", 0), 0o644)
            except OSError as e:
                return errno_code(e)
            if flags & os.O_WRONLY:
                mode = "ab" if flags & os.O_APPEND else "wb"
            elif flags & os.O_RDWR:
                mode = "a+b" if flags & os.O_APPEND else "r+b"
            else:
                mode = "rb"
            try:
                f = os.fdopen(fd, mode)
            except OSError as e:
                return errno_code(e)
            h = Handle(flags)
            h.filename = p
            h.readfile = f
            h.writefile = f
            return h

        def remove(self, path):
            try:
                os.remove(local(path))
            except OSError as e:
                return errno_code(e)
            return SFTP_OK

        def rename(self, oldpath, newpath):
            try:
                os.rename(local(oldpath), local(newpath))
            except OSError as e:
                return errno_code(e)
            return SFTP_OK

        def mkdir(self, path, attr):
            try:
                os.mkdir(local(path))
            except OSError as e:
                return errno_code(e)
            return SFTP_OK

        def rmdir(self, path):
            try:
                os.rmdir(local(path))
            except OSError as e:
                return errno_code(e)
            return SFTP_OK

        def chattr(self, path, attr):
            return SFTP_OK

    class Server(paramiko.ServerInterface):
        def check_auth_password(self, username, password):
            if username == args.user and password == args.password:
                return paramiko.AUTH_SUCCESSFUL
            return paramiko.AUTH_FAILED

        def get_allowed_auths(self, username):
            return "password"

        def check_channel_request(self, kind, chanid):
            if kind == "session":
                return paramiko.OPEN_SUCCEEDED
            return paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)

    def serve(conn):
        try:
            t = paramiko.Transport(conn)
            t.add_server_key(host_key)
            t.set_subsystem_handler("sftp", paramiko.SFTPServer, Sftp)
            t.start_server(server=Server())
            while t.is_active():
                t.join(0.5)
        except Exception:
            pass

    def accept_loop():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    print("PORT %d" % port, flush=True)
    threading.Thread(target=accept_loop, daemon=True).start()
    wait_for_stdin_close()
    listener.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--protocol", choices=["ftp", "sftp"], required=True)
    p.add_argument("--dir", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--hostkey", default="")
    p.add_argument("--port", type=int, default=0)
    args = p.parse_args()
    port = args.port or free_port()
    if args.protocol == "ftp":
        run_ftp(args, port)
    else:
        run_sftp(args, port)


if __name__ == "__main__":
    main()
