#!/usr/bin/env python3
"""A PostgreSQL server of the tests' own, from Debian's postgresql package.

    postgres.py start STATE    initdb into a new temporary folder, start the server on a socket in
                               that folder only (no TCP), and write STATE: a JSON object with the
                               folder, the binaries and the URL to reach it (a password in it)
    postgres.py stop STATE     stop that server at once and remove its folder and STATE
    postgres.py run -- CMD...  start, run CMD with ORBIVANE_TEST_POSTGRES set to the state file,
                               stop (also when CMD fails); exits with CMD's status

The server refuses to run as root, so under root it runs as the postgres user that the package
makes. The binaries are the package's own, under /usr/lib/postgresql/<version>/bin. A start first
stops any server an earlier, interrupted run left behind in STATE.
"""
import glob
import json
import os
import pwd
import secrets
import shutil
import subprocess
import sys
import tempfile


def binaries():
    """The newest installed server's bin folder."""
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"),
                   key=lambda p: int(p.split("/")[4]) if p.split("/")[4].isdigit() else 0)
    if not found:
        sys.exit("postgres.py: no PostgreSQL server under /usr/lib/postgresql (Debian's postgresql package)")
    return os.path.dirname(found[-1])


def as_server_user():
    """preexec_fn and owner for the server's processes: postgres under root, else ourselves."""
    if os.geteuid() != 0:
        return None, None
    user = pwd.getpwnam("postgres")

    def drop():
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)

    return drop, user


def run(cmd, drop, **kw):
    return subprocess.run(cmd, preexec_fn=drop, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, **kw)


def start(state):
    if os.path.exists(state):
        stop(state)
    bindir = binaries()
    drop, user = as_server_user()
    folder = tempfile.mkdtemp(prefix="orbivane-pg-")
    if user:
        os.chown(folder, user.pw_uid, user.pw_gid)
    password = secrets.token_hex(12)
    pwfile = os.path.join(folder, "pw")
    with open(pwfile, "w") as f:
        f.write(password + "\n")
    if user:
        os.chown(pwfile, user.pw_uid, user.pw_gid)
    data = os.path.join(folder, "data")
    try:
        run([os.path.join(bindir, "initdb"), "-D", data, "-U", "board", "--pwfile", pwfile,
             "-A", "scram-sha-256", "-E", "UTF8", "--locale", "C", "--no-sync"], drop)
        os.unlink(pwfile)
        run([os.path.join(bindir, "pg_ctl"), "-D", data, "-l", os.path.join(folder, "log"), "-w",
             "-t", "60", "-o", f"-c listen_addresses='' -k {folder} -c max_connections=300", "start"], drop)
    except subprocess.CalledProcessError as e:
        shutil.rmtree(folder, ignore_errors=True)
        sys.exit(f"postgres.py: {' '.join(e.cmd[:1])} failed:\n{e.stdout}")
    url = f"postgresql://board:{password}@/postgres?host={folder}"
    with open(state, "w") as f:
        json.dump({"folder": folder, "bin": bindir, "url": url}, f)


def stop(state):
    try:
        with open(state) as f:
            info = json.load(f)
    except (OSError, ValueError):
        return
    drop, _ = as_server_user()
    data = os.path.join(info["folder"], "data")
    if os.path.isdir(data):
        subprocess.run([os.path.join(info["bin"], "pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"],
                       preexec_fn=drop, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(info["folder"], ignore_errors=True)
    os.unlink(state)


def main(argv):
    if len(argv) == 3 and argv[1] == "start":
        start(argv[2])
    elif len(argv) == 3 and argv[1] == "stop":
        stop(argv[2])
    elif len(argv) > 3 and argv[1] == "run" and argv[2] == "--":
        state = os.path.join(tempfile.gettempdir(), f"orbivane-pg-{os.getpid()}.json")
        start(state)
        try:
            env = dict(os.environ, ORBIVANE_TEST_POSTGRES=state)
            return subprocess.run(argv[3:], env=env).returncode
        finally:
            stop(state)
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
