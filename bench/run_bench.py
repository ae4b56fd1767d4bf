#!/usr/bin/env python3
"""Runs Vantorel side by side with its peers on loopback and prints medians and ratios.

Starts a Vantoreld (its machine-wide folder in the scratch folder), an rsync daemon and an sshd on
loopback ports, then runs each case in alternating rounds: every round runs each tool once, starting
with a different tool each round, so that a slow stretch of the machine hurts all of them alike.
The wide-area cases do the same through an emulated link between two network namespaces (the
servers in one, the clients in the other), one path after another.
See README.md beside this file.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

# Away from the product's default ports, which tests on the same machine may hold; --port-base moves
# them all, so that two runs on one machine do not collide.
DEFAULT_PORT_BASE = 40000
CONTROL_PORT = TCP_DATA_PORT = UDP_DATA_PORT = UDT_PAIR_PORT = RSYNC_PORT = SSH_PORT = 0


def set_ports(base):
    global CONTROL_PORT, TCP_DATA_PORT, UDP_DATA_PORT, UDT_PAIR_PORT, RSYNC_PORT, SSH_PORT
    CONTROL_PORT, TCP_DATA_PORT, UDP_DATA_PORT, UDT_PAIR_PORT = base + 303, base + 304, base + 501, base + 502
    RSYNC_PORT, SSH_PORT = base + 873, base + 222


set_ports(DEFAULT_PORT_BASE)
MIB = 1024 * 1024

# Where the servers listen and how a command reaches the client's or the server's side: loopback and
# nothing, or the emulated link's server address and its namespaces (set_link).
HOST = "127.0.0.1"
# The account of the transfers: the default administrator may only log in from the server's machine, so
# across the link the runs use an administrator that the setup adds from there.
ACCOUNT = []
CLIENT_PREFIX = []
SERVER_PREFIX = []
IPERF_PORT_OFFSET = 201

# The wide-area paths: name, key for --wan-paths, the emulator's arguments. A 1 Gbit/s path with a queue
# of one bandwidth-delay product (the emulator's default), except without delay, where the queue is a
# shallow switch's 64 KiB. Congestion control cubic (the Debian default) unless BBR is named.
WAN_PATHS = [
    ("no delay", "0", ["--delay-ms", "0", "--queue-kb", "64", "--cc", "cubic"]),
    ("RTT 20 ms", "20", ["--delay-ms", "10", "--cc", "cubic"]),
    ("RTT 20 ms, 0.1 % loss", "20l", ["--delay-ms", "10", "--loss", "0.001", "--cc", "cubic"]),
    ("RTT 100 ms", "100", ["--delay-ms", "50", "--cc", "cubic"]),
    ("RTT 100 ms, 0.1 % loss", "100l", ["--delay-ms", "50", "--loss", "0.001", "--cc", "cubic"]),
    ("RTT 100 ms, 0.1 % loss, BBR", "100lbbr", ["--delay-ms", "50", "--loss", "0.001", "--cc", "bbr"]),
]
WAN_SERVER_ADDRESS = "198.18.0.2"


def set_link(host, client_prefix, server_prefix, account):
    global HOST, CLIENT_PREFIX, SERVER_PREFIX, ACCOUNT
    HOST, CLIENT_PREFIX, SERVER_PREFIX, ACCOUNT = host, client_prefix, server_prefix, account


def wants(args, tool):
    """Whether the tool runs: every tool does unless --tools names some."""
    return not args.tools or tool in args.tools


def log(text):
    print(text, file=sys.stderr, flush=True)


def wait_for_port(port, seconds=30.0, udp=False):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if CLIENT_PREFIX:
            # From the client's side of the link, where this process cannot reach.
            probe = (f"import socket; s = socket.socket(); s.settimeout(0.5); "
                     f"raise SystemExit(s.connect_ex(('{HOST}', {port})))")
            if subprocess.run(CLIENT_PREFIX + [sys.executable, "-c", probe], timeout=10).returncode == 0:
                return
        else:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
                probe.settimeout(0.5)
                if probe.connect_ex((HOST, port)) == 0:
                    return
        time.sleep(0.2)
    raise RuntimeError(f"nothing listens on port {port}")


def descendants(pid):
    """The process and all its descendants, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def rss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


class RssSampler:
    """Samples the summed resident memory of process trees every 20 ms and keeps the peak."""

    def __init__(self, roots):
        self.roots = roots
        self.peaks = {name: 0 for name in roots}
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while not self.stopping.is_set():
            for name, root in self.roots.items():
                pid = root() if callable(root) else root
                if pid:
                    self.peaks[name] = max(self.peaks[name], rss_kib(descendants(pid)))
            self.stopping.wait(0.02)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exception):
        self.stopping.set()
        self.thread.join()


class Services:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.processes = {}

    def start_vantoreld(self):
        etc = self.work / "etc"
        home = self.work / "home"
        etc.mkdir(parents=True, exist_ok=True)
        home.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ, XDG_CONFIG_DIRS=str(etc), XDG_CONFIG_HOME=str(home))
        data_folder = etc / "Pemvara" / "Vantorel"
        config = data_folder / "vantorel.config"
        if not self.args.bench_server and not (data_folder / "vantorel.passwd").exists():
            self.first_start(env, data_folder)
        if not config.exists() or str(CONTROL_PORT) not in config.read_text() or HOST not in config.read_text():
            config.parent.mkdir(parents=True, exist_ok=True)
            config.write_text(
                '<vantorelConfiguration version="1">\n'
                f'  <interfaces><interface address="{HOST}"/></interfaces>\n'
                f'  <ports control="{CONTROL_PORT}" tcpData="{TCP_DATA_PORT}" udpData="{UDP_DATA_PORT}"/>\n'
                '</vantorelConfiguration>\n')
        share = self.work / "vantorel-share"
        if self.args.bench_server:
            command = [str(self.args.bench_server), str(share), str(CONTROL_PORT), str(TCP_DATA_PORT), str(UDP_DATA_PORT)]
        else:
            command = [str(self.args.vantoreld)]
        self.processes["vantorel"] = subprocess.Popen(SERVER_PREFIX + command, env=env, stdout=open(self.work / "vantoreld.log", "w"),
                                                      stderr=subprocess.STDOUT)
        wait_for_port(CONTROL_PORT)
        share.mkdir(parents=True, exist_ok=True)
        if not self.args.bench_server:
            self.setup("share", "Bench", str(share))
            if ACCOUNT:
                self.setup("user", ACCOUNT[0], ACCOUNT[1])

    def first_start(self, env, data_folder):
        """Lets Vantoreld write its files (the account "admin" among them) in a network namespace of its
        own, so that it holds the default ports of nobody else, then stops it."""
        log("first start of Vantoreld")
        process = subprocess.Popen(["unshare", "--net", str(self.args.vantoreld)], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not (data_folder / "vantorel.config").exists():
            time.sleep(0.2)
        time.sleep(1)
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        if not (data_folder / "vantorel.passwd").exists():
            raise RuntimeError("Vantoreld's first start wrote no accounts")

    def restart_vantoreld(self):
        process = self.processes.pop("vantorel", None)
        if process:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.start_vantoreld()

    def start_peers(self, iperf3=False):
        """The peers' servers, those of the tools that run."""
        if wants(self.args, "rsync"):
            self.start_rsyncd()
        if wants(self.args, "scp"):
            self.start_sshd()
        if iperf3 and wants(self.args, "iperf3"):
            self.start_iperf3()

    def start_rsyncd(self):
        config = self.work / "rsyncd.conf"
        config.write_text(
            f"port = {RSYNC_PORT}\naddress = {HOST}\nuse chroot = false\npid file = {self.work}/rsyncd.pid\n"
            f"[bench]\n  path = {self.work}/rsync-share\n  read only = false\n  uid = root\n  gid = root\n")
        self.processes["rsync"] = subprocess.Popen(SERVER_PREFIX + ["rsync", "--daemon", "--no-detach", f"--config={config}"],
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(RSYNC_PORT)

    def start_sshd(self):
        keys = self.work / "ssh"
        keys.mkdir(exist_ok=True)
        for name in ("host_key", "client_key"):
            if not (keys / name).exists():
                subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(keys / name)], check=True)
        shutil.copy(keys / "client_key.pub", keys / "authorized_keys")
        config = keys / "sshd_config"
        config.write_text(
            f"Port {SSH_PORT}\nListenAddress {HOST}\nHostKey {keys}/host_key\nAuthorizedKeysFile {keys}/authorized_keys\n"
            f"PermitRootLogin prohibit-password\nPasswordAuthentication no\nUsePAM no\nStrictModes no\n"
            f"PidFile {keys}/sshd.pid\nSubsystem sftp internal-sftp\n")
        Path("/run/sshd").mkdir(exist_ok=True)
        self.processes["scp"] = subprocess.Popen(SERVER_PREFIX + ["/usr/sbin/sshd", "-D", "-e", "-f", str(config)],
                                                 stdout=subprocess.DEVNULL, stderr=open(self.work / "sshd.log", "w"))
        wait_for_port(SSH_PORT)

    def start_iperf3(self):
        port = CONTROL_PORT - 303 + IPERF_PORT_OFFSET
        self.processes["iperf3"] = subprocess.Popen(SERVER_PREFIX + ["iperf3", "--server", "--bind", HOST, "--port", str(port)],
                                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(port)

    def ssh_options(self):
        keys = self.work / "ssh"
        return ["-i", str(keys / "client_key"), "-o", "StrictHostKeyChecking=no", "-o",
                f"UserKnownHostsFile={keys}/known_hosts", "-o", "LogLevel=ERROR"]

    def setup(self, *arguments):
        """An administrator's command, from the server's side as the default administrator."""
        command = [str(self.args.bench_client), "--port", str(CONTROL_PORT), "--tcp-data-port", str(TCP_DATA_PORT)]
        result = subprocess.run(SERVER_PREFIX + command + list(arguments), capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"VantorelBench {' '.join(arguments)} failed: {result.stderr.strip()}")
        return dict(pair.split("=") for pair in result.stdout.split()) if result.stdout.strip() else {}

    def server_pid(self, tool):
        # "vantorel-udt" runs against the same server as "vantorel".
        process = self.processes.get(tool.split("-")[0])
        return process.pid if process else None

    def stop(self):
        for process in self.processes.values():
            process.send_signal(signal.SIGTERM)
        for process in self.processes.values():
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def bench_command(args, channel, limit):
    command = [str(args.bench_client), "--host", HOST, "--port", str(CONTROL_PORT), "--tcp-data-port", str(TCP_DATA_PORT),
               "--channel", channel]
    if ACCOUNT:
        command += ["--user", ACCOUNT[0], "--password", ACCOUNT[1]]
    if limit:
        command += ["--limit", str(limit)]
    return command


def drop_caches():
    subprocess.run(["sync"], check=True)
    try:
        Path("/proc/sys/vm/drop_caches").write_text("3\n")
        return True
    except OSError:
        return False


def fresh_folders(share, local, item, direction):
    """The preparation of one run of a tool: an empty local folder, and the item in the share only for a download."""
    def prepare():
        clear(share / item.name)
        clear(local)
        local.mkdir(parents=True)
        share.mkdir(parents=True, exist_ok=True)
        if direction == "down":
            subprocess.run(["cp", "-a", str(item), str(share / item.name)], check=True)

    return prepare


def clear(path):
    if path.is_dir() and not path.is_symlink():
        shutil.rmtree(path)
    elif path.exists():
        path.unlink()


def make_data(work, args):
    data = work / "data"
    big = data / "big" / "big.bin"
    if not big.exists() or big.stat().st_size != args.big_mib * MIB:
        log(f"writing a {args.big_mib} MiB file")
        big.parent.mkdir(parents=True, exist_ok=True)
        with open(big, "wb") as out:
            block = os.urandom(MIB)
            for index in range(args.big_mib):
                out.write(block[index % 251:] + block[:index % 251])
    small = data / "small"
    marker = data / f"small-{args.small_count}-{args.small_size}.done"
    if not marker.exists():
        log(f"writing {args.small_count} files of {args.small_size} bytes")
        clear(small)
        for index in range(args.small_count):
            folder = small / f"d{index // 1000:02d}"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / f"f{index:05d}.bin").write_bytes(os.urandom(args.small_size))
        marker.write_text("")
    limited = data / "limited" / "limited.bin"
    if not limited.exists() or limited.stat().st_size != args.limit_mib * MIB:
        limited.parent.mkdir(parents=True, exist_ok=True)
        with open(limited, "wb") as out:
            for _ in range(args.limit_mib):
                out.write(os.urandom(MIB))
    return data


class Bench:
    def __init__(self, args, work, services, data):
        self.args = args
        self.work = work
        self.services = services
        self.data = data
        self.results = []
        # The tools of the current case with a run cut off at the time limit.
        self.cut = set()

    # One run of one tool: (seconds, client peak KiB, server peak KiB).
    def timed(self, tool, run, prepare=None, cold=False):
        if prepare:
            prepare()
        # What the preparation and the previous run wrote may still be being written back: a direct
        # read or write would wait for it, so each run would pay for the ones before it.
        os.sync()
        if cold:
            if not drop_caches():
                raise RuntimeError("cannot drop the page cache (needs root outside a container)")
        client = {}

        def client_pid():
            return client.get("pid")

        roots = {"client": client_pid}
        if self.services.server_pid(tool):
            roots["server"] = self.services.server_pid(tool)
        with RssSampler(roots) as sampler:
            start = time.monotonic()
            run(client)
            seconds = time.monotonic() - start
        if client.get("cut"):
            self.cut.add(tool)
        return seconds, sampler.peaks.get("client", 0), sampler.peaks.get("server", 0)

    def spawn(self, client, command, env=None):
        """Runs a client command on the client's side; one that outlives the time limit is ended and the
        run marked as cut off."""
        process = subprocess.Popen(CLIENT_PREFIX + command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   env=env, start_new_session=True)
        client["pid"] = process.pid
        try:
            out, err = process.communicate(timeout=self.args.run_limit)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            client["cut"] = True
            return ""
        if process.returncode != 0:
            raise RuntimeError(f"{command[0]} failed: {err.strip()}")
        return out

    def vantorel(self, direction, item, channel="tcp", limit=None):
        share = self.work / "vantorel-share"
        local = self.work / "vantorel-local"

        prepare = fresh_folders(share, local, item, direction)

        def run(client):
            command = bench_command(self.args, channel, limit)
            if direction == "up":
                command += ["upload", str(item), "Bench"]
            else:
                command += ["download", "Bench", item.name, str(local)]
            self.spawn(client, command)

        return prepare, run

    def rsync(self, direction, item, limit=None):
        share = self.work / "rsync-share"
        local = self.work / "rsync-local"

        prepare = fresh_folders(share, local, item, direction)

        def run(client):
            command = ["rsync", "-a", "--whole-file"]
            if limit:
                command.append(f"--bwlimit={limit // 8 // 1024}")
            url = f"rsync://{HOST}:{RSYNC_PORT}/bench/"
            command += [str(item), url] if direction == "up" else [url + item.name, str(local) + "/"]
            self.spawn(client, command)

        return prepare, run

    def scp(self, direction, item):
        share = self.work / "scp-share"
        local = self.work / "scp-local"

        prepare = fresh_folders(share, local, item, direction)

        def run(client):
            command = ["scp", "-r", "-p", "-P", str(SSH_PORT)] + self.services.ssh_options()
            remote = f"root@{HOST}:{share}/"
            command += [str(item), remote] if direction == "up" else [remote + item.name, str(local) + "/"]
            self.spawn(client, command)

        return prepare, run

    def udt_pair(self, direction, mib=None):
        """The UDT library alone: one connection with the product's options, memory to memory."""
        program = str(self.args.build_dir / "bench" / "UdtPair")
        size = str(mib or self.args.big_mib)
        listener = {}

        def prepare():
            listener["process"] = subprocess.Popen(SERVER_PREFIX + [program, "listen", str(UDT_PAIR_PORT), size, direction, HOST],
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

        def run(client):
            # The connecting end tries again until the listening end is up.
            process = listener.pop("process")
            try:
                self.spawn(client, [program, "connect", str(UDT_PAIR_PORT), size, direction, HOST])
                if client.get("cut"):
                    return
                if process.wait(timeout=60) != 0:
                    raise RuntimeError("UdtPair listen failed")
            finally:
                # A failed or cut-off run leaves no listener holding the port.
                if process.poll() is None:
                    process.kill()
                    process.wait()

        return prepare, run

    def iperf3(self, size_bytes):
        """One TCP stream of the same number of bytes, memory to memory: what the path gives one connection."""
        port = CONTROL_PORT - 303 + IPERF_PORT_OFFSET

        def run(client):
            self.spawn(client, ["iperf3", "--client", HOST, "--port", str(port), "--bytes", str(size_bytes)])

        return None, run

    def dd(self, item):
        target = self.work / "dd-copy.bin"

        def prepare():
            clear(target)

        def run(client):
            self.spawn(client, ["dd", f"if={item}", f"of={target}", "bs=32M", "iflag=direct", "oflag=direct",
                                "status=none"])

        return prepare, run

    def case(self, name, tools, unit_count, unit, cold=False):
        """Runs the tools in alternating rounds; prints medians and ratios against Vantorel."""
        if self.args.tools:
            tools = {tool: run for tool, run in tools.items() if tool in self.args.tools}
            if not tools:
                return
        log(f"case {name}")
        # A fresh server, so that its peak memory is this case's.
        self.services.restart_vantoreld()
        self.cut = set()
        times = {tool: [] for tool in tools}
        peaks = {tool: ([], []) for tool in tools}
        failed = {tool: 0 for tool in tools}
        names = list(tools)
        for round_index in range(self.args.rounds):
            order = names[round_index % len(names):] + names[:round_index % len(names)]
            for tool in order:
                prepare, run = tools[tool]
                try:
                    seconds, client_kib, server_kib = self.timed(tool, run, prepare, cold)
                except (RuntimeError, subprocess.TimeoutExpired) as error:
                    # One tool's failure (a peer's, or a lost connection) costs that run, not the case.
                    failed[tool] += 1
                    log(f"  round {round_index + 1} {tool}: failed: {error}")
                    continue
                times[tool].append(seconds)
                peaks[tool][0].append(client_kib)
                peaks[tool][1].append(server_kib)
                log(f"  round {round_index + 1} {tool}: {seconds:.2f} s")
        print(f"\n{name}")
        if not times[names[0]]:
            print(f"  {names[0]} failed in every round", flush=True)
            return
        ours = statistics.median(times[names[0]])
        for tool in names:
            if not times[tool]:
                print(f"  {tool:12s} failed in every round", flush=True)
                continue
            median = statistics.median(times[tool])
            rate = unit_count / median
            cut = tool in self.cut
            line = f"  {tool:12s} median {median:8.2f} s  {rate:12.1f} {unit}/s"
            if cut:
                line = f"  {tool:12s} median {median:8.2f} s {'<':>1}{rate:11.1f} {unit}/s (runs cut off at {self.args.run_limit:g} s)"
            line += f"  peak RSS client {max(peaks[tool][0]) / 1024:7.1f} MiB"
            if max(peaks[tool][1]):
                line += f", server {max(peaks[tool][1]) / 1024:7.1f} MiB"
            if tool != names[0]:
                line += f"  ratio {names[0]}/{tool} {median / ours:5.2f}"
            if failed[tool]:
                line += f"  ({failed[tool]} of {self.args.rounds} runs failed)"
            print(line, flush=True)
        self.results.append((name, {tool: statistics.median(times[tool]) for tool in names if times[tool]}))

    def limit_case(self, bits):
        item = self.data / "limited" / "limited.bin"
        size_bits = item.stat().st_size * 8
        log(f"limit {bits} bit/s")
        achieved = {"vantorel": [], "rsync": []}
        for round_index in range(self.args.rounds):
            for tool in (["vantorel", "rsync"] if round_index % 2 == 0 else ["rsync", "vantorel"]):
                prepare, run = self.vantorel("up", item, limit=bits) if tool == "vantorel" else self.rsync("up", item, limit=bits)
                seconds, _, _ = self.timed(tool, run, prepare)
                achieved[tool].append(size_bits / seconds)
                log(f"  round {round_index + 1} {tool}: {size_bits / seconds / 1e6:.2f} Mbit/s")
        print(f"\nlimit {bits / 1e6:g} Mbit/s, {item.stat().st_size // MIB} MiB up")
        for tool, rates in achieved.items():
            median = statistics.median(rates)
            print(f"  {tool:9s} median {median / 1e6:8.2f} Mbit/s  achieved/limit {median / bits:5.3f}", flush=True)


def main():
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=Path, default=here.parent / "build-release")
    parser.add_argument("--work", type=Path, default=Path("/var/tmp/vantorel-bench"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--big-mib", type=int, default=2048)
    parser.add_argument("--small-count", type=int, default=10000)
    parser.add_argument("--small-size", type=int, default=4096)
    parser.add_argument("--limit-mib", type=int, default=128)
    parser.add_argument("--cases", default="big,small,limit",
                        help="comma-separated: big (TCP and UDT up and down), small, small-cold, limit, "
                             "wan-big (a large file over each emulated path), wan-small (small files over each), "
                             "udt-park (peers that never log in park packets on the UDT data port)")
    parser.add_argument("--port-base", type=int, default=DEFAULT_PORT_BASE,
                        help="the ports are this plus 303 (control), 304 (TCP data), 501 (UDT data), 873 (rsync), 222 (ssh)")
    parser.add_argument("--wan-tool", type=Path, default=here.parent.parent / "shared" / "tools" / "wan" / "wan.sh",
                        help="the link emulator's wan.sh (the wan cases)")
    # argparse formats help texts with %: the paths' "0.1 % loss" must not be read as a format.
    parser.add_argument("--wan-paths", default=",".join(key for _, key, _ in WAN_PATHS),
                        help="comma-separated paths of the wan cases: " + ", ".join(
                            f"{key} ({name})".replace("%", "%%") for name, key, _ in WAN_PATHS))
    parser.add_argument("--wan-mib", type=int, default=128, help="the large file of the wan cases")
    parser.add_argument("--wan-small-count", type=int, default=1000)
    parser.add_argument("--wan-small-size", type=int, default=16384)
    parser.add_argument("--tools", type=lambda text: text.split(","), default=None,
                        help="only these tools in every case (comma-separated, e.g. vantorel-udt,udt-pair)")
    parser.add_argument("--run-limit", type=float, default=150,
                        help="seconds after which a run is ended and counted as cut off")
    parser.add_argument("--park-peers", type=int, default=64, help="peers of the udt-park case")
    parser.add_argument("--park-packets", type=int, default=4000, help="packets each peer of udt-park sends")
    parser.add_argument("--park-addresses", type=int, default=0,
                        help="source addresses the udt-park peers share (default: one each)")
    parser.add_argument("--bench-server", action="store_true",
                        help="use the stand-in BenchServer of the build folder instead of Vantoreld")
    args = parser.parse_args()
    set_ports(args.port_base)
    args.bench_client = args.build_dir / "bench" / "VantorelBench"
    found = [path for path in args.build_dir.rglob("Vantoreld") if path.is_file() and os.access(path, os.X_OK)]
    args.vantoreld = found[0] if found else None
    if not args.bench_client.exists():
        sys.exit(f"{args.bench_client} is missing: configure with -DVANTOREL_BUILD_BENCH=ON and build VantorelBench")
    args.udt_pair = args.build_dir / "bench" / "UdtPair"
    args.bench_server = args.build_dir / "bench" / "BenchServer" if args.bench_server else None
    if not args.vantoreld and not args.bench_server:
        sys.exit("Vantoreld is missing from the build folder: build it, or use --bench-server")
    # Only the peers that will run must be installed.
    for tool, program in (("rsync", "rsync"), ("scp", "/usr/sbin/sshd"), ("scp", "scp")):
        if wants(args, tool) and not shutil.which(program):
            sys.exit(f"{program} is missing: apt-get install rsync openssh-server")
    cases = args.cases.split(",")
    wan_cases = [case for case in cases if case.startswith("wan-")]
    if wan_cases:
        if not args.wan_tool.exists():
            sys.exit(f"{args.wan_tool} is missing: --wan-tool names the link emulator's wan.sh")
        if wants(args, "iperf3") and not shutil.which("iperf3"):
            sys.exit("iperf3 is missing: apt-get install iperf3")

    work = args.work
    work.mkdir(parents=True, exist_ok=True)
    # The benchmark client pins each server's certificate in its per-user folder: keep that in the work
    # folder, so that a new benchmark server never meets the pin of an earlier one, nor the user's own.
    client_home = work / "client-home"
    shutil.rmtree(client_home, ignore_errors=True)
    client_home.mkdir()
    os.environ["XDG_CONFIG_HOME"] = str(client_home)
    loopback_cases = [case for case in cases if not case.startswith("wan-")]
    # Only the loopback transfers need the test data.
    data = make_data(work, args) if any(case != "udt-park" for case in loopback_cases) else None
    if loopback_cases:
        run_loopback(args, work, data, loopback_cases)
    if wan_cases:
        run_wan(args, work, wan_cases)


def run_loopback(args, work, data, cases):
    services = Services(args, work)
    try:
        services.start_vantoreld()
        services.start_peers()
        bench = Bench(args, work, services, data)
        big = data / "big" / "big.bin" if data else None
        small = data / "small" if data else None
        if "big" in cases:
            for direction in ("up", "down"):
                bench.case(f"one {args.big_mib} MiB file {direction}, TCP",
                           dict(vantorel=bench.vantorel(direction, big), rsync=bench.rsync(direction, big),
                                scp=bench.scp(direction, big), **({"dd": bench.dd(big)} if direction == "up" else {})),
                           args.big_mib * MIB / 1e6, "MB")
                bench.case(f"one {args.big_mib} MiB file {direction}, UDT",
                           dict(vantorel=bench.vantorel(direction, big, channel="udt"),
                                rsync=bench.rsync(direction, big),
                                **({"udt-pair": bench.udt_pair(direction)} if args.udt_pair.exists() else {})),
                           args.big_mib * MIB / 1e6, "MB")
        for cold in ([False] if "small" in cases else []) + ([True] if "small-cold" in cases else []):
            label = "source not cached" if cold else "source cached"
            for direction in ("up", "down"):
                bench.case(f"{args.small_count} files of {args.small_size} bytes {direction}, {label}",
                           dict(vantorel=bench.vantorel(direction, small), rsync=bench.rsync(direction, small),
                                scp=bench.scp(direction, small)),
                           args.small_count, "files", cold=cold)
        if "limit" in cases:
            for bits in (40_000_000, 100_000_000):
                bench.limit_case(bits)
        if "udt-park" in cases:
            udt_park(args, services)
    finally:
        services.stop()


def udt_park(args, services):
    """Peers that never log in, each from an address of its own, complete the UDT handshake with the
    server's data port and send packets that skip their first one; the server's resident memory before,
    at its peak and after they left, once per round (the server is not restarted between rounds)."""
    parkers = args.build_dir / "bench" / "UdtParkers"
    if not parkers.exists():
        sys.exit(f"{parkers} is missing: build UdtParkers")
    pid = services.processes["vantorel"].pid
    for round_index in range(args.rounds):
        result = subprocess.run([str(parkers), str(pid), str(UDP_DATA_PORT), str(args.park_peers),
                                 str(args.park_packets), "15", str(args.park_addresses or args.park_peers)],
                                capture_output=True, text=True, timeout=300)
        log(f"udt-park round {round_index + 1}: {result.stdout.strip()}")


def make_wan_data(work, args):
    data = work / "wan-data"
    big = data / "big" / "wan-big.bin"
    if not big.exists() or big.stat().st_size != args.wan_mib * MIB:
        big.parent.mkdir(parents=True, exist_ok=True)
        with open(big, "wb") as out:
            for _ in range(args.wan_mib):
                out.write(os.urandom(MIB))
    small = data / "wan-small"
    marker = data / f"wan-small-{args.wan_small_count}-{args.wan_small_size}.done"
    if not marker.exists():
        clear(small)
        for index in range(args.wan_small_count):
            folder = small / f"d{index // 100:02d}"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / f"f{index:05d}.bin").write_bytes(os.urandom(args.wan_small_size))
        marker.write_text("")
    return big, small


def wan(args, *arguments, check=True):
    result = subprocess.run([str(args.wan_tool)] + list(arguments), capture_output=True, text=True, timeout=120)
    if check and result.returncode != 0:
        raise RuntimeError(f"wan.sh {' '.join(arguments)} failed: {result.stderr.strip()}")
    return result.stdout + result.stderr


def run_wan(args, work, cases):
    """The servers run in the emulator's server namespace, the clients in its client namespace; the
    namespaces and the servers stay while the emulator changes from path to path."""
    global UDT_PAIR_PORT
    tool = str(args.wan_tool)
    big, small = make_wan_data(work, args)
    # Vantoreld listens for UDT on the port base plus 501 and up, one port per address of its machine,
    # and the server's side of the link has two.
    UDT_PAIR_PORT = CONTROL_PORT - 303 + 602
    wan_work = work / "wan"
    wan_work.mkdir(exist_ok=True)
    # Its own pinned certificates: the server's side reaches its Vantoreld at 127.0.0.1 too, with the
    # same port as the loopback cases' one.
    client_home = wan_work / "client-home"
    shutil.rmtree(client_home, ignore_errors=True)
    client_home.mkdir()
    os.environ["XDG_CONFIG_HOME"] = str(client_home)
    wanted = args.wan_paths.split(",")
    paths = [path for path in WAN_PATHS if path[1] in wanted]
    set_link(WAN_SERVER_ADDRESS, [tool, "exec", "client"], [tool, "exec", "server"], ["bench", "bench-" + os.urandom(6).hex()])
    services = Services(args, wan_work)
    try:
        for index, (name, _, emulator) in enumerate(paths):
            log(f"path {name}")
            wan(args, "up", "--rate-mbit", "1000", *emulator)
            if index == 0:
                services.start_vantoreld()
                services.start_peers(iperf3=True)
            bench = Bench(args, wan_work, services, None)
            size = big.stat().st_size
            if "wan-big" in cases:
                bench.case(f"{name}: one {args.wan_mib} MiB file up",
                           dict(vantorel=bench.vantorel("up", big), **{"vantorel-udt": bench.vantorel("up", big, channel="udt")},
                                rsync=bench.rsync("up", big), scp=bench.scp("up", big), iperf3=bench.iperf3(size),
                                **{"udt-pair": bench.udt_pair("up", args.wan_mib)}),
                           size / 1e6, "MB")
                bench.case(f"{name}: one {args.wan_mib} MiB file down",
                           dict(vantorel=bench.vantorel("down", big), **{"vantorel-udt": bench.vantorel("down", big, channel="udt")},
                                rsync=bench.rsync("down", big)),
                           size / 1e6, "MB")
            if "wan-small" in cases:
                bench.case(f"{name}: {args.wan_small_count} files of {args.wan_small_size} bytes up",
                           dict(vantorel=bench.vantorel("up", small), rsync=bench.rsync("up", small),
                                scp=bench.scp("up", small)),
                           args.wan_small_count, "files")
            # The emulator's own counters: its ring and the tun devices must not have dropped anything.
            log(wan(args, "status", check=False))
    finally:
        services.stop()
        log(wan(args, "down", "--kill-pids", check=False))


if __name__ == "__main__":
    main()