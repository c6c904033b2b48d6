#!/usr/bin/python3
"""End-to-end throughput of the real program, next to `cat` (the floor) and picocom
(a console serial terminal) as the baseline, all in one run.

The program runs under its own Xvfb display with a private HOME, on pseudo-terminals
mapped as COM ports through the ComPorts options, logging to a file (started with F2
and the dialog's OK, communication with F5, exactly as a user does it). A feeder writes
numbered 100-byte lines into the pty; the log is compared line by line with what was
sent. Reported per case: bytes kept, CPU seconds per MB of the process tree, the
longest time the window did not repaint (XDamage on its top-level window) and the idle
CPU with the port open. Then the Monitoring cases: two pty pairs with 20 MB of random
bytes each way at once (unpaced, and with one side pausing its reads for 2 s), and a
TCP proxy with 20 MB each way.

    bench/throughput/run [--build DIR] [--display :118] [--only CASE,...] [--json FILE]

Sub-commands used by the driver itself: `feed`, `damage`, `monitor`.
"""
import argparse
import json
import os
import random
import re
import select
import signal
import socket
import string
import subprocess
import sys
import tempfile
import threading
import time
import tty

CLK_TCK = os.sysconf("SC_CLK_TCK")
LINE_BYTES = 100
LETTERS = (string.ascii_letters * 3).encode()
LINE_RE = re.compile(rb"(\d{10}) ([A-Za-z]{87})")


def line_for(i):
    k = i % 52
    return b"%010d " % i + LETTERS[k:k + 87] + b"\r\n"


# ---- sub-command: feed -------------------------------------------------------------


def cmd_feed(a):
    """Writes numbered lines to a descriptor: as fast as it takes them, or paced."""
    fd = a.fd
    total_lines = int(a.mb * 1e6) // LINE_BYTES
    per_chunk = 100  # 10 kB
    t0 = time.monotonic()
    i = 0
    while i < total_lines:
        n = min(per_chunk, total_lines - i)
        data = b"".join(line_for(j) for j in range(i, i + n))
        view = memoryview(data)
        while view:
            w = os.write(fd, view)
            view = view[w:]
        i += n
        if a.rate > 0:
            due = t0 + i * LINE_BYTES / a.rate
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
    print(json.dumps({"lines": total_lines, "seconds": time.monotonic() - t0}), flush=True)


# ---- sub-command: damage -----------------------------------------------------------


def cmd_damage(a):
    """Writes the time of every repaint of a window (XDamage) to a file, one per line."""
    from Xlib import display
    from Xlib.ext import damage
    d = display.Display()
    d.damage_query_version()  # the extension answers nothing before this
    win = d.create_resource_object("window", a.window)
    dmg = win.damage_create(damage.DamageReportNonEmpty)
    d.flush()
    code = d.extension_event.DamageNotify
    with open(a.out, "w") as out:
        while True:
            ev = d.next_event()
            if ev.type == code:
                out.write("%.6f\n" % time.monotonic())
                out.flush()
                d.damage_subtract(dmg)
                d.flush()


# ---- sub-command: monitor ----------------------------------------------------------


def cmd_monitor(a):
    """Writes random bytes into two descriptors at once and checks that each arrives
    unchanged and in order at the other; one side may pause its reads for a while."""
    size = int(a.mb * 1e6)
    rnd = random.Random(a.seed)
    out = [rnd.randbytes(size), rnd.randbytes(size)]  # written to fd 0 and fd 1
    fds = [a.fda, a.fdb]
    for fd in fds:
        os.set_blocking(fd, False)
    sent = [0, 0]
    got = [0, 0]        # bytes that arrived at fd i (they were written to the other)
    bad = [None, None]  # first offset that differed
    t0 = time.monotonic()
    done_at = [None, None]
    last_progress = t0
    pause_side = {"a": 0, "b": 1}.get(a.pause_side)
    pause_from = pause_to = None
    while True:
        now = time.monotonic()
        if pause_side is not None and pause_from is None and got[pause_side] >= size * a.pause_at:
            pause_from, pause_to = now, now + a.pause_s
        paused = pause_from is not None and pause_from <= now < pause_to
        rlist = [fds[i] for i in range(2) if not (paused and i == pause_side) and got[i] < size]
        wlist = [fds[i] for i in range(2) if sent[i] < size]
        if not rlist and not wlist and not paused:
            break
        if now - last_progress > a.stall_s:
            break
        r, w, _ = select.select(rlist, wlist, [], 0.05)
        for i in range(2):
            if fds[i] in w:
                try:
                    n = os.write(fds[i], out[i][sent[i]:sent[i] + 65536])
                    sent[i] += n
                    last_progress = time.monotonic()
                except BlockingIOError:
                    pass
            if fds[i] in r:
                try:
                    data = os.read(fds[i], 65536)
                except (BlockingIOError, OSError):
                    data = b""
                if data:
                    expect = out[1 - i][got[i]:got[i] + len(data)]
                    if bad[i] is None and data != expect:
                        k = next((j for j in range(min(len(data), len(expect))) if data[j] != expect[j]), len(expect))
                        bad[i] = got[i] + k
                    got[i] += len(data)
                    last_progress = time.monotonic()
                    if got[i] >= size and done_at[i] is None:
                        done_at[i] = time.monotonic()
    res = []
    for src in range(2):  # direction: written to fd src, read at fd 1-src
        dst = 1 - src
        t = (done_at[dst] or time.monotonic()) - t0
        res.append({"sent": sent[src], "received": got[dst], "first_difference": bad[dst],
                    "intact": got[dst] == size and bad[dst] is None and sent[src] == size,
                    "seconds": t, "MBps": got[dst] / 1e6 / t if t > 0 else 0})
    print(json.dumps(res), flush=True)


# ---- helpers of the driver ---------------------------------------------------------


def proc_tree(root):
    """The pids of root and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(name))
    out, todo = [], [root]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def cpu_seconds(root):
    """User and system CPU of a process tree (live threads, exited threads and waited children)."""
    total = 0
    for pid in proc_tree(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        total += sum(int(x) for x in fields[11:15])  # utime stime cutime cstime
    return total / CLK_TCK


def parse_log(path, total_lines):
    """Lines of the feed found intact in a log, their order, and the gaps."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return {"kept_lines": 0, "kept_pct": 0.0, "gaps": 0, "out_of_order": 0, "bytes_in_file": 0}
    seen = bytearray(total_lines)
    kept = 0
    out_of_order = 0
    last = -1
    for m in LINE_RE.finditer(data):
        i = int(m.group(1))
        if i >= total_lines or seen[i]:
            continue
        if line_for(i)[:-2] != m.group(0):
            continue
        seen[i] = 1
        kept += 1
        if i < last:
            out_of_order += 1
        last = i
    gaps = 0
    in_gap = False
    for i in range(total_lines):
        if not seen[i] and not in_gap:
            gaps += 1
        in_gap = not seen[i]
    return {"kept_lines": kept, "kept_pct": 100.0 * kept / total_lines, "gaps": gaps,
            "out_of_order": out_of_order, "bytes_in_file": len(data)}


class Sampler:
    """Samples the CPU of a process tree and the size of a file every 50 ms; the end of
    the work is the last time the file grew."""

    def __init__(self, pid, path):
        self.pid, self.path = pid, path
        self.samples = []  # (time, cpu, size)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def run(self):
        while not self.stop.is_set():
            self.samples.append((time.monotonic(), cpu_seconds(self.pid), self.size()))
            time.sleep(0.05)

    def start(self):
        self.thread.start()
        return self

    def wait_settled(self, quiet_s, limit_s, expected_size=None):
        """Waits until the file has not grown for quiet_s (or reached expected_size)."""
        t0 = time.monotonic()
        while time.monotonic() - t0 < limit_s:
            time.sleep(0.2)
            if len(self.samples) < 2:
                continue
            t, _, size = self.samples[-1]
            if expected_size is not None and size >= expected_size:
                return
            grew = [s for s in self.samples if s[2] != size]
            last_change = grew[-1][0] if grew else self.samples[0][0]
            if size > 0 and t - last_change > quiet_s:
                return

    def finish(self):
        self.stop.set()
        self.thread.join()

    def work_end(self, not_before):
        """(time, cpu) where the work ended: the last time the process tree was busy
        (more than 20% of a core over 250 ms), not before `not_before` (the end of the
        feed). A log written late (delayed flush) does not count as work."""
        busy_until = not_before
        for i in range(5, len(self.samples)):
            t, cpu, _ = self.samples[i]
            if cpu - self.samples[i - 5][1] > 0.05:
                busy_until = max(busy_until, t)
        for t, cpu, _ in self.samples:
            if t >= busy_until:
                return t, cpu
        return self.samples[-1][:2]


def max_gap(times_file, t_from, t_to):
    try:
        with open(times_file) as f:
            times = [float(x) for x in f if x.strip()]
    except OSError:
        return None
    pts = [t_from] + [t for t in times if t_from < t < t_to] + [t_to]
    return max(b - a for a, b in zip(pts, pts[1:])) if len(pts) > 1 else None


# ---- the program under Xvfb --------------------------------------------------------


def make_project(path, comm_type, channel_a, channel_b):
    text = "\r\n".join(["VERSION", "8", "", "COMMSETTINGS", str(comm_type), channel_a, channel_b,
                        "115200", "2", "63", "4", "0", "0", "", "COMMDISPLAY", "0", "", "QUORREL", "0", "",
                        "CHANNELALIAS", "", "", ""])
    with open(path, "w", newline="") as f:
        f.write(text)


class Program:
    """TravinelStudio with a HOME of its own under the bench's display."""

    def __init__(self, args, work, com_ports, project, log_base=None, window_disabled=False, plain=False):
        self.args, self.work = args, work
        self.home = os.path.join(work, "home")
        conf = os.path.join(self.home, ".config", "Travinel")
        os.makedirs(conf, exist_ok=True)
        lines = ["[ComPorts]"] + ["COM%d=%s" % (n, p) for n, p in com_ports.items()]
        lines += ["", "[Settings]", "SkipScriptingWelcomeScreen=1"]
        if log_base:
            lines += ["LogBaseFilePath=" + log_base]
        lines += ["", "[LogFile]", "ASCII=1", "HEX=0", "Decimal=0", "Binary=0", "Format=0", "AppendMode=0",
                  "CommWindowDisabled=%d" % (1 if window_disabled else 0)]
        lines += ["", "[TextSetup]", "DispCommWindowFormat=%d" % (1 if plain else 0)]
        lines += ["CommDisplayModeEnabled %d=1" % i for i in range(4)]
        with open(os.path.join(conf, "Travinel.ini"), "w") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(os.environ)
        env.update({"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                    "DISPLAY": args.display, "XDG_RUNTIME_DIR": work})
        env.pop("QT_QPA_PLATFORM", None)
        self.env = env
        self.proc = subprocess.Popen([os.path.join(args.build, "bin", "TravinelStudio"), project], env=env,
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "stderr.txt"), "w"))
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Travinel Studio"],
                             env=env, capture_output=True, text=True, timeout=60).stdout.split()
        self.wid = int(wid[0])
        self.xdo("windowmove", str(self.wid), "0", "0", "windowsize", str(self.wid), "1280", "800")
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.wid)], env=env, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        self.damage = None

    def xdo(self, *words):
        subprocess.run(["xdotool"] + list(words), env=self.env, timeout=30, check=True)

    def key(self, k, settle=0.4):
        self.xdo("key", k)
        time.sleep(settle)

    def watch_damage(self, path):
        self.damage = subprocess.Popen([sys.executable, __file__, "damage", "--window", str(self.wid),
                                        "--out", path], env=self.env)
        time.sleep(0.3)

    def stop(self):
        if self.damage:
            self.damage.kill()
            self.damage.wait()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def start_xvfb(display):
    lock = "/tmp/.X%s-lock" % display.lstrip(":")
    proc = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(lock):
            break
        time.sleep(0.05)
    time.sleep(0.3)
    return proc


def open_pty():
    master, slave = os.openpty()
    tty.setraw(slave)
    return master, slave, os.ttyname(slave)


def run_feed(master, mb, rate):
    return subprocess.Popen([sys.executable, __file__, "feed", "--fd", str(master), "--mb", str(mb),
                             "--rate", str(rate)], pass_fds=[master], stdout=subprocess.PIPE, text=True)


# ---- the cases ---------------------------------------------------------------------


def receive_case(args, tool, mb, rate, idle_s=0.0, window_disabled=False, perf_out=None):
    """One feed into one pty read by `tool` (program, cat or picocom)."""
    work = tempfile.mkdtemp(prefix="tput-")
    master, slave, slave_path = open_pty()
    total_lines = int(mb * 1e6) // LINE_BYTES
    log = os.path.join(work, "log_asc.txt")
    result = {"tool": tool, "MB": mb, "rate": "flood" if rate <= 0 else "%.1f MB/s" % (rate / 1e6)}
    drain = None
    prog = None
    if tool == "program":
        project = os.path.join(work, "rx.ptp")
        make_project(project, 0, "COM161", "COM2")
        prog = Program(args, work, {161: slave_path}, project, log_base=os.path.join(work, "log"),
                       window_disabled=window_disabled)
        prog.key("F2", 1.0)        # Start Communication Logging...
        prog.key("Return", 0.5)    # the dialog's OK
        prog.key("F5", 1.5)        # Start Communication
        pid = prog.proc.pid
        if idle_s > 0:
            c0, t0 = cpu_seconds(pid), time.monotonic()
            time.sleep(idle_s)
            result["idle_cpu_pct"] = 100.0 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)
        prog.watch_damage(os.path.join(work, "damage.txt"))
    elif tool == "cat":
        out = open(log, "wb")
        proc = subprocess.Popen(["cat", slave_path], stdout=out)
        pid = proc.pid
        time.sleep(0.3)
    else:  # picocom, in a terminal of its own whose output is read and thrown away
        pid, term = os.forkpty()
        if pid == 0:
            os.execvp("picocom", ["picocom", "-q", "-b", "115200", "--noreset", "--nolock", "-g", log, slave_path])
        drain = threading.Thread(target=lambda: _drain(term), daemon=True)
        drain.start()
        time.sleep(0.8)
        if idle_s > 0:
            c0, t0 = cpu_seconds(pid), time.monotonic()
            time.sleep(idle_s)
            result["idle_cpu_pct"] = 100.0 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)
    sampler = Sampler(pid, log).start()
    time.sleep(0.2)
    cpu0 = cpu_seconds(pid)
    t_start = time.monotonic()
    feeder = run_feed(master, mb, rate)
    if perf_out:  # where the time goes, sampled while the feed runs
        subprocess.run(["perf", "record", "-q", "--call-graph", "dwarf,16384", "-F", "499", "-p", str(pid), "-o", perf_out, "--", "sleep",
                        str(min(4.0, mb * 1e6 / rate * 0.5 if rate > 0 else 1.0))],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    feed_out = json.loads(feeder.communicate()[0] or "{}")
    t_fed = time.monotonic()
    # The log may be written late (delayed flush); the work ends with its last growth.
    expected = total_lines * LINE_BYTES if tool != "program" else None
    sampler.wait_settled(quiet_s=4.0, limit_s=600, expected_size=expected)
    sampler.finish()
    t_end, cpu_end = sampler.work_end(t_fed)
    if os.environ.get("TPUT_DEBUG"):
        last = None
        for t, c, z in sampler.samples:
            if z != last:
                print("  t=%.2f cpu=%.2f size=%d" % (t - t_start, c - cpu0, z), file=sys.stderr)
                last = z
        print("  work dir", work, file=sys.stderr)
    if tool == "program":
        result["longest_no_repaint_s"] = max_gap(os.path.join(work, "damage.txt"), t_start, t_end)
        prog.key("F3", 0.5)  # stop logging: the footer and the last flush
        prog.stop()
    else:
        os.kill(pid, signal.SIGTERM)
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass
    result.update(parse_log(log, total_lines))
    result["feed_s"] = feed_out.get("seconds")
    result["work_s"] = t_end - t_start
    result["cpu_s"] = cpu_end - cpu0
    result["cpu_s_per_MB"] = result["cpu_s"] / mb
    os.close(master)
    os.close(slave)
    return result


def _drain(fd):
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass


def monitor_pty_case(args, mb, pause_side=None):
    work = tempfile.mkdtemp(prefix="tput-")
    ma, sa, pa = open_pty()
    mb_, sb, pb = open_pty()
    project = os.path.join(work, "mon.ptp")
    make_project(project, 1, "COM161", "COM162")
    prog = Program(args, work, {161: pa, 162: pb}, project)
    prog.key("F5", 1.5)
    cpu0 = cpu_seconds(prog.proc.pid)
    cmd = [sys.executable, __file__, "monitor", "--fda", str(ma), "--fdb", str(mb_), "--mb", str(mb),
           "--stall-s", "20"]
    if pause_side:
        cmd += ["--pause-side", pause_side, "--pause-s", "2", "--pause-at", "0.3"]
    out = subprocess.run(cmd, pass_fds=[ma, mb_], capture_output=True, text=True).stdout
    cpu = cpu_seconds(prog.proc.pid) - cpu0
    prog.stop()
    for fd in (ma, sa, mb_, sb):
        os.close(fd)
    res = json.loads(out)
    return {"case": "monitoring ptys, %g MB each way%s" % (mb, ", side B pauses reads 2 s" if pause_side else ""),
            "A_to_B": res[0], "B_to_A": res[1], "cpu_s": cpu}


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def monitor_tcp_case(args, mb, limit_s):
    """Channel 1 a proxy server, channel 2 a TCP client to a local peer; a client of the
    proxy and the peer send at once."""
    work = tempfile.mkdtemp(prefix="tput-")
    p_proxy, p_peer = free_port(), free_port()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", p_peer))
    listener.listen(1)
    project = os.path.join(work, "proxy.ptp")
    make_project(project, 1, "PROXY:%d" % p_proxy, "127.0.0.1:%d" % p_peer)
    prog = Program(args, work, {}, project)
    prog.key("F5", 1.5)
    client = socket.create_connection(("127.0.0.1", p_proxy))
    listener.settimeout(10)
    peer, _ = listener.accept()
    time.sleep(0.5)  # the proxy reports the pair before data flows
    size = int(mb * 1e6)
    rnd = random.Random(7)
    data = [rnd.randbytes(size), rnd.randbytes(size)]
    socks = [client, peer]
    for s in socks:
        s.setblocking(False)
    sent, got, bad, done = [0, 0], [0, 0], [None, None], [None, None]
    cpu0 = cpu_seconds(prog.proc.pid)
    t0 = time.monotonic()
    while time.monotonic() - t0 < limit_s and (got[0] < size or got[1] < size):
        r, w, _ = select.select([s for i, s in enumerate(socks) if got[i] < size],
                                [s for i, s in enumerate(socks) if sent[i] < size], [], 0.05)
        for i, s in enumerate(socks):
            if s in w:
                try:
                    sent[i] += s.send(data[i][sent[i]:sent[i] + 65536])
                except BlockingIOError:
                    pass
            if s in r:
                try:
                    chunk = s.recv(65536)
                except BlockingIOError:
                    chunk = b""
                if chunk:
                    if bad[i] is None and chunk != data[1 - i][got[i]:got[i] + len(chunk)]:
                        bad[i] = got[i]
                    got[i] += len(chunk)
                    if got[i] >= size and done[i] is None:
                        done[i] = time.monotonic()
    cpu = cpu_seconds(prog.proc.pid) - cpu0
    res = {"case": "monitoring TCP proxy, window shown, %g MB each way" % mb, "cpu_s": cpu}
    for name, src in (("client_to_peer", 0), ("peer_to_client", 1)):
        dst = 1 - src
        t = (done[dst] or time.monotonic()) - t0
        res[name] = {"received": got[dst], "intact_so_far": bad[dst] is None, "complete": got[dst] == size,
                     "seconds": t, "MBps": got[dst] / 1e6 / t}
    client.close()
    peer.close()
    listener.close()
    prog.stop()
    return res


def headless_benches(args):
    """The in-process figures: the window's cost per step and the headless engine."""
    out = {}
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for name in ("bench_mainwindow", "bench_receive", "bench_engine"):
        exe = os.path.join(args.build, "bin", name)
        if not os.path.exists(exe):
            continue
        r = subprocess.run([exe], capture_output=True, text=True, env=env, timeout=900)
        out[name] = r.stdout
    return out


# ---- report ------------------------------------------------------------------------


def fmt(v, spec="%.3f"):
    return "-" if v is None else spec % v


def report(results):
    print()
    print("Receive from a pseudo-terminal, logging ASCII to a file (program: window shown, Colors&Fonts, 4 views)")
    print("%-34s %8s %8s %6s %10s %12s %10s" % ("case", "kept %", "gaps", "CPU s", "CPU s/MB", "no repaint s",
                                                 "idle CPU %"))
    for r in results.get("receive", []):
        name = "%s %s %gMB%s" % (r["tool"], r["rate"], r["MB"], ", window off" if r.get("window_off") else "")
        print("%-34s %8.2f %8d %6.1f %10.3f %12s %10s" % (
            name, r["kept_pct"], r["gaps"], r["cpu_s"], r["cpu_s_per_MB"], fmt(r.get("longest_no_repaint_s")),
            fmt(r.get("idle_cpu_pct"), "%.2f")))
    for r in results.get("monitor", []):
        print()
        print(r["case"], "(CPU s %.1f)" % r["cpu_s"])
        for k, v in r.items():
            if isinstance(v, dict):
                print("  %-15s %s" % (k, " ".join("%s=%s" % (a, (fmt(b, "%.3f") if isinstance(b, float) else b))
                                                   for a, b in v.items())))
    for name, text in results.get("headless", {}).items():
        print()
        print(name)
        print(text.rstrip())


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ("feed", "damage", "monitor"):
        p = argparse.ArgumentParser()
        p.add_argument("cmd")
        p.add_argument("--fd", type=int)
        p.add_argument("--mb", type=float, default=1)
        p.add_argument("--rate", type=float, default=0)
        p.add_argument("--window", type=int)
        p.add_argument("--out")
        p.add_argument("--fda", type=int)
        p.add_argument("--fdb", type=int)
        p.add_argument("--seed", type=int, default=1)
        p.add_argument("--pause-side")
        p.add_argument("--pause-s", type=float, default=2)
        p.add_argument("--pause-at", type=float, default=0.3)
        p.add_argument("--stall-s", type=float, default=20)
        a = p.parse_args()
        {"feed": cmd_feed, "damage": cmd_damage, "monitor": cmd_monitor}[a.cmd](a)
        return
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build"))
    p.add_argument("--display", default=":118")
    p.add_argument("--only", default="flood,paced,windowoff,cat,picocom,monitor,tcp,headless")
    p.add_argument("--flood-mb", type=float, default=50)
    p.add_argument("--paced-s", type=float, default=20)
    p.add_argument("--monitor-mb", type=float, default=20)
    p.add_argument("--tcp-limit-s", type=float, default=60)
    p.add_argument("--json")
    p.add_argument("--perf", default="perf.data", help="output of the `profile` case (perf record -g)")
    args = p.parse_args()
    args.build = os.path.abspath(args.build)
    only = set(args.only.split(","))
    xvfb = start_xvfb(args.display)
    results = {"receive": [], "monitor": []}
    paced_mb = args.paced_s * 1.0
    try:
        tools = ["program"] + [t for t in ("cat", "picocom") if t in only]
        for tool in tools:
            if tool != "program" or "flood" in only:
                results["receive"].append(receive_case(args, tool, args.flood_mb, 0))
                print(json.dumps(results["receive"][-1]), flush=True)
            if tool != "program" or "paced" in only:
                results["receive"].append(receive_case(args, tool, paced_mb, 1e6, idle_s=10.0))
                print(json.dumps(results["receive"][-1]), flush=True)
        if "windowoff" in only:
            r = receive_case(args, "program", args.flood_mb, 0, window_disabled=True)
            r["window_off"] = True
            results["receive"].append(r)
            print(json.dumps(r), flush=True)
        if "monitor" in only:
            for pause in (None, "b"):
                results["monitor"].append(monitor_pty_case(args, args.monitor_mb, pause))
                print(json.dumps(results["monitor"][-1]), flush=True)
        if "tcp" in only:
            results["monitor"].append(monitor_tcp_case(args, args.monitor_mb, args.tcp_limit_s))
            print(json.dumps(results["monitor"][-1]), flush=True)
        if "profile" in only:
            r = receive_case(args, "program", 10, 1e6, perf_out=args.perf)
            print("profile:", args.perf, json.dumps(r), flush=True)
        if "headless" in only:
            results["headless"] = headless_benches(args)
    finally:
        xvfb.terminate()
        xvfb.wait()
    report(results)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
