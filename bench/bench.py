#!/usr/bin/env python3
"""Benchmark: umbenenner against the floor (one listing, rename(2) only) and
against perl rename (file-rename fed by find -print0 | xargs -0).

Every workload is created in a fresh temporary folder on the disk; each tool
runs on a fresh copy of the same tree, the tools taking turns round by round.
Before timing, the tree that each tool leaves behind is compared with the
floor's; every timed round is checked again. Wall time is measured around the
process, peak resident memory comes from GNU time.

    bench/bench.sh                  # build, then the full benchmark
    bench/bench.py --smoke ...      # tiny sizes, one round: does it all work?
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WURZEL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The list file of workloads 1, 2 and 5, and the same three pairs as the
# list file reader stores them (a leading double quote anchors at the start).
LISTE = 'S  - \nE _\nS "Track \nE "T\nS Artist\nE Interpret\n'
PAARE = [" - ", "_", '"Track ', '"T', "Artist", "Interpret"]
PERL = "s/ - /_/gi; s/^Track /T/i; s/Artist/Interpret/gi"
# The way back, for perl rename in workload 3.
PERL_ZURUECK = "s/^T/Track /i; s/_/ - /gi; s/Interpret/Artist/gi"

# Workload 4: "Song_0000.mp3" ... all become "Song.mp3" and are numbered.
LISTE_SONG = "S _\nE\n" + "".join(f"S {z}\nE\n" for z in "0123456789")
PAARE_SONG = ["_", ""] + [x for z in "0123456789" for x in (z, "")]
PERL_SONG = (r'my ($d, $n) = m{^(.*/)?([^/]*)$}s; $d //= "";'
             r' my ($b, $e) = $n =~ /^(.*)(\.[^.]*)$/s ? ($1, $2) : ($n, "");'
             r' $b =~ s/[_0-9]//g; my $neu = "$b$e";'
             r' if ($neu ne $n && -e "$d$neu") { my $i = 1; $i++ while -e "$d$b($i)$e"; $neu = "$b($i)$e" }'
             r' $_ = "$d$neu"')

WERKZEUGE = ["floor", "umbenenner", "perl rename", "vorher"]
# Above this size the separate check before the timing is left out: every
# timed round is checked against the floor's first round instead.
GROSS = 200_000


def windows(pfad):
    """A native absolute path in the program's Windows view."""
    return "Z:" + pfad.replace("/", "\\")


def nativ(pfad):
    """A path of the program's Windows view (drive Z:) as a native path."""
    assert pfad.startswith("Z:"), pfad
    return pfad[2:].replace("\\", "/")


def track(i, breite=6):
    return f"Track {i:0{breite}d} - Artist.mp3"


class Workload:
    def __init__(self, nr, titel, eintraege, baum, programm, floor, perl, runden):
        self.nr, self.titel, self.eintraege = nr, titel, eintraege
        self.baum = baum            # () -> iterable of (folder, [names]); folders relative
        self.programm = programm    # (lauf) -> argv
        self.floor = floor          # (lauf) -> argv
        self.perl = perl            # (lauf) -> shell command
        self.runden = runden
        self.zeiten = {w: [] for w in WERKZEUGE}
        self.rss = {w: [] for w in WERKZEUGE}
        self.cpu = {w: [] for w in WERKZEUGE}  # user + system seconds
        self.fehler = []


class Bench:
    def __init__(self, args):
        self.args = args
        self.programm = os.path.abspath(args.programm)
        self.floor_exe = os.path.abspath(args.floor)
        self.perl_da = shutil.which("file-rename") is not None and not args.ohne_perl
        self.vorher = os.path.abspath(args.vorher) if args.vorher else None
        self.time_exe = shutil.which("time", path="/usr/bin:/bin")
        self.basis = os.path.realpath(tempfile.mkdtemp(prefix="xo-bench-", dir=args.tmp))
        self.lauf = os.path.join(self.basis, "lauf")
        self.liste = os.path.join(self.basis, "liste.dat")
        self.liste_song = os.path.join(self.basis, "song.dat")
        self.log = os.path.join(self.basis, "lauf.log")
        self.undo_log = os.path.join(self.basis, "undo.log")
        self.undo_liste = os.path.join(self.basis, "undo.liste")
        with open(self.liste, "w", encoding="ascii") as f:
            f.write(LISTE)
        with open(self.liste_song, "w", encoding="ascii") as f:
            f.write(LISTE_SONG)

    # --- Trees -----------------------------------------------------------
    def erzeuge(self, baum):
        shutil.rmtree(self.lauf, ignore_errors=True)
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
        for ordner, namen in baum():
            ziel = os.path.join(self.lauf, ordner)
            os.makedirs(ziel, exist_ok=True)
            for name in namen:
                os.close(os.open(os.path.join(ziel, name), flags, 0o644))
        if not self.args.smoke:
            os.sync()  # the copy's writeback is not the timed run's cost

    def aufraeumen(self):
        if os.path.exists(self.lauf):
            subprocess.run(["rm", "-rf", self.lauf], check=True)

    def abbild(self):
        """The tree under lauf: sorted relative paths, folders marked with '/'."""
        aus = []
        stapel = [""]
        while stapel:
            rel = stapel.pop()
            with os.scandir(os.path.join(self.lauf, rel)) as it:
                for e in it:
                    pfad = rel + e.name
                    if e.is_dir(follow_symlinks=False):
                        aus.append(pfad + "/")
                        stapel.append(pfad + "/")
                    else:
                        aus.append(pfad)
        aus.sort()
        return aus

    # --- Runs ------------------------------------------------------------
    def befehl(self, w, werkzeug):
        if werkzeug == "umbenenner":
            return w.programm(self), False
        if werkzeug == "vorher":
            return [self.vorher] + w.programm(self)[1:], False
        if werkzeug == "floor":
            return w.floor(self), False
        return w.perl(self), True

    def starte(self, w, werkzeug):
        """Runs one tool on the tree in lauf; wall seconds, peak RSS in KiB and
        CPU seconds (user and system)."""
        befehl, shell = self.befehl(w, werkzeug)
        argv = ["bash", "-c", befehl] if shell else befehl
        # Every run starts without the log of an earlier one (which the
        # program would read whole before it replaces it).
        if os.path.exists(self.log):
            os.remove(self.log)
        rss_datei = os.path.join(self.basis, "rss")
        ausgabe = os.path.join(self.basis, "ausgabe-" + werkzeug.split()[0] + ".txt")
        with open(ausgabe, "wb") as aus:
            t0 = time.perf_counter()
            r = subprocess.run([self.time_exe, "-f", "%M %U %S", "-o", rss_datei] + argv,
                               stdin=subprocess.DEVNULL, stdout=aus, stderr=subprocess.STDOUT,
                               cwd=self.basis)
            t1 = time.perf_counter()
        if r.returncode != 0:
            raise RuntimeError(f"{werkzeug} ended with {r.returncode}: see {ausgabe}")
        with open(rss_datei) as f:
            rss, user, system = f.read().split()[-3:]
        return t1 - t0, int(rss), float(user) + float(system)

    def werkzeuge(self):
        return [w for w in WERKZEUGE
                if (w != "perl rename" or self.perl_da) and (w != "vorher" or self.vorher)]

    def pruefe(self, w):
        """Runs every tool once and compares its tree with the floor's."""
        erwartet = None
        for werkzeug in self.werkzeuge():
            self.erzeuge(w.baum)
            vorher = self.abbild() if werkzeug == "floor" else None
            self.starte(w, werkzeug)
            nachher = self.abbild()
            self.aufraeumen()
            if werkzeug == "floor":
                erwartet = nachher
                if nachher == vorher:
                    w.fehler.append("the floor renamed nothing")
                continue
            if nachher != erwartet:
                fehlt = sorted(set(erwartet) - set(nachher))[:3]
                zuviel = sorted(set(nachher) - set(erwartet))[:3]
                w.fehler.append(f"{werkzeug}: tree differs from the floor's "
                                f"(missing {fehlt}, extra {zuviel})")
        return erwartet

    def miss(self, w, erwartet):
        """The timed rounds. Without an expected tree, the floor's first run
        (it opens the first round) gives it."""
        werkzeuge = self.werkzeuge()
        for runde in range(w.runden):
            k = runde % len(werkzeuge)
            for werkzeug in werkzeuge[k:] + werkzeuge[:k]:
                self.erzeuge(w.baum)
                sekunden, rss, cpu = self.starte(w, werkzeug)
                abbild = self.abbild()
                if erwartet is None:
                    erwartet = abbild
                elif abbild != erwartet:
                    w.fehler.append(f"{werkzeug}: tree of round {runde + 1} differs from the floor's")
                self.aufraeumen()
                w.zeiten[werkzeug].append(sekunden)
                w.rss[werkzeug].append(rss)
                w.cpu[werkzeug].append(cpu)
            print(f"  round {runde + 1}: " + ", ".join(
                f"{x} {w.zeiten[x][-1]:.3f} s (CPU {w.cpu[x][-1]:.2f})" for x in werkzeuge), flush=True)

    def lauf_workload(self, w):
        print(f"== {w.nr}. {w.titel} ({w.eintraege:,} entries, {w.runden} rounds)", flush=True)
        erwartet = self.pruefe(w) if w.eintraege <= GROSS else None
        if not w.fehler:
            self.miss(w, erwartet)
        for f in w.fehler:
            print("  MISMATCH: " + f, flush=True)


# --- Workloads ---------------------------------------------------------------

def w_einordner(n):
    breite = max(6, len(str(n - 1)))
    return lambda: [("", (track(i, breite) for i in range(n)))]


def w_baum(alben, cds, dateien):
    """alben folders, each with cds folders in it; every folder holds the files."""
    def baum():
        for a in range(1, alben + 1):
            yield f"Album {a:03d}/", (track(i) for i in range(1, dateien + 1))
            for c in range(1, cds + 1):
                yield f"Album {a:03d}/CD {c:02d}/", (track(i) for i in range(1, dateien + 1))
    return baum


def einordner_workload(nr, titel, n, runden):
    return Workload(
        nr, titel, n, w_einordner(n),
        lambda b: [b.programm, windows(b.lauf) + "\\*.mp3", "/L:" + windows(b.liste), "/E:" + windows(b.log)],
        lambda b: [b.floor_exe, b.lauf, ".mp3"] + PAARE,
        lambda b: f"find '{b.lauf}' -maxdepth 1 -iname '*.mp3' -print0 | xargs -0 -r file-rename -d -e '{PERL}'",
        runden)


def workloads(args, bench):
    s = args.smoke
    r = 1 if s else args.runden
    n1 = 200 if s else 100_000
    alben, cds, dateien = (2, 3, 5) if s else (40, 49, 50)
    n4 = 30 if s else 2_000
    liste = []
    liste.append(einordner_workload("1", "one folder, *.mp3, three pairs", n1, r))
    liste.append(Workload(
        "2", f"{alben * (cds + 1):,} folders, {dateien} files each, /V", alben * (cds + 1) * dateien,
        w_baum(alben, cds, dateien),
        lambda b: [b.programm, windows(b.lauf) + "\\*.mp3", "/L:" + windows(b.liste), "/E:" + windows(b.log), "/V"],
        lambda b: [b.floor_exe, "-r", b.lauf, ".mp3"] + PAARE,
        lambda b: f"find '{b.lauf}' -mindepth 1 -iname '*.mp3' -print0 | xargs -0 -r file-rename -d -e '{PERL}'",
        r))
    liste.append(Workload(
        "3", "undo (/R) of workload 1", n1, None,
        lambda b: [b.programm, "/R", "/E:" + windows(b.undo_log)],
        lambda b: [b.floor_exe, "-l", b.undo_liste],
        lambda b: f"find '{b.lauf}' -maxdepth 1 -iname '*.mp3' -print0 | xargs -0 -r file-rename -d -e '{PERL_ZURUECK}'",
        r))
    liste.append(Workload(
        "4", "all new names collide (numbered)", n4, lambda: [("", (f"Song_{i:04d}.mp3" for i in range(n4)))],
        lambda b: [b.programm, windows(b.lauf) + "\\*.mp3", "/L:" + windows(b.liste_song), "/E:" + windows(b.log)],
        lambda b: [b.floor_exe, b.lauf, ".mp3"] + PAARE_SONG,
        lambda b: f"find '{b.lauf}' -maxdepth 1 -iname '*.mp3' -print0 | xargs -0 -r file-rename -e '{PERL_SONG}'",
        r))
    if not s:
        liste.append(einordner_workload("5a", "workload 1 at 10,000", 10_000, r))
        liste.append(einordner_workload("5b", f"workload 1 at {args.gross:,}", args.gross, args.runden_gross))
    gewaehlt = args.nur.split(",") if args.nur else None
    return [w for w in liste if not gewaehlt or w.nr in gewaehlt or w.nr[0] in gewaehlt]


def bereite_undo_vor(bench, w1, w3):
    """The start of workload 3: the tree and the log that the program leaves
    after workload 1."""
    bench.erzeuge(w1.baum)
    befehl = w1.programm(bench)
    befehl[befehl.index("/E:" + windows(bench.log))] = "/E:" + windows(bench.undo_log)
    subprocess.run(befehl, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    namen = [p for p in bench.abbild() if not p.endswith("/")]
    bench.aufraeumen()
    # The floor's renames: the log's lines from the last to the first, each
    # from its new path back to its old one.
    with open(bench.undo_log, encoding="utf-16") as f:
        zeilen = [z.split("\t") for z in f.read().splitlines() if z]
    with open(bench.undo_liste, "w", encoding="utf-8") as f:
        for alt, neu in reversed(zeilen):
            f.write(nativ(neu) + "\t" + nativ(alt) + "\n")
    w3.baum = lambda: [("", namen)]


def baue_floor(ziel):
    """Compiles the floor program when it is missing or older than its source."""
    quelle = os.path.join(WURZEL, "bench", "XoFloor.cpp")
    if os.path.exists(ziel) and os.path.getmtime(ziel) >= os.path.getmtime(quelle):
        return
    os.makedirs(os.path.dirname(ziel), exist_ok=True)
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-std=c++20", "-Wall", "-o", ziel, quelle], check=True)


# --- Table -------------------------------------------------------------------

def zeit(werte):
    if not werte:
        return "–"
    m = statistics.median(werte)
    return f"{m:.3f} s ({min(werte):.3f}–{max(werte):.3f})"


def verhaeltnis(w, gegen, prog):
    a, b = w.zeiten[prog], w.zeiten[gegen]
    if not a or not b:
        return "–"
    return f"{statistics.median(a) / statistics.median(b):.2f}"


def mib(werte):
    return f"{max(werte) / 1024:.1f}" if werte else "–"


def tabelle(ws, prog="umbenenner"):
    zeilen = [
        "| # | Workload | Entries | umbenenner | floor | perl rename | × floor | × perl | "
        "peak RSS MiB: umbenenner / floor / perl |",
        "|---|---|---:|---|---|---|---:|---:|---|",
    ]
    for w in ws:
        zeilen.append(
            f"| {w.nr} | {w.titel} | {w.eintraege:,} | {zeit(w.zeiten[prog])} | "
            f"{zeit(w.zeiten['floor'])} | {zeit(w.zeiten['perl rename'])} | {verhaeltnis(w, 'floor', prog)} | "
            f"{verhaeltnis(w, 'perl rename', prog)} | {mib(w.rss[prog])} / {mib(w.rss['floor'])} / "
            f"{mib(w.rss['perl rename'])} |")
    return "\n".join(zeilen)


def cpu_tabelle(ws, prog="umbenenner"):
    """CPU seconds (user and system): on a busy machine the wall times
    wander more than these."""
    zeilen = ["| # | CPU s: umbenenner | floor | perl rename | × floor |", "|---|---|---|---|---:|"]
    for w in ws:
        a, b = w.cpu[prog], w.cpu["floor"]
        f = f"{statistics.median(a) / statistics.median(b):.2f}" if a and b and statistics.median(b) else "–"
        zeilen.append(f"| {w.nr} | {zeit(a)} | {zeit(b)} | {zeit(w.cpu['perl rename'])} | {f} |")
    return "\n".join(zeilen).replace(" s (", " (")


def pro_eintrag(w, werkzeug):
    return statistics.median(w.zeiten[werkzeug]) / w.eintraege * 1e6


def ziele(ws, prog="umbenenner"):
    nach = {w.nr: w for w in ws if w.zeiten[prog]}
    aus = []

    def ziel(text, ok):
        aus.append(f"- {text}: {'met' if ok else 'MISSED'}")

    def med(w, x):
        return statistics.median(w.zeiten[x]) if w.zeiten[x] else None

    for nr in ("1", "2"):
        if nr in nach:
            w = nach[nr]
            f = med(w, prog) / med(w, "floor")
            ziel(f"Workload {nr}: {f:.2f} × floor (at most 1.4)", f <= 1.4)
            if w.zeiten["perl rename"]:
                p = med(w, prog) / med(w, "perl rename")
                ziel(f"Workload {nr}: {p:.2f} × perl rename (below 1)", p < 1)
    if "3" in nach:
        f = med(nach["3"], prog) / med(nach["3"], "floor")
        ziel(f"Workload 3: {f:.2f} × floor (at most 1.4)", f <= 1.4)
    if "5a" in nach and "5b" in nach:
        a, b = nach["5a"], nach["5b"]
        q = pro_eintrag(b, prog) / pro_eintrag(a, prog)
        qf = pro_eintrag(b, "floor") / pro_eintrag(a, "floor")
        ziel(f"Workload 5: {pro_eintrag(a, prog):.1f} µs per entry at {a.eintraege:,}, "
             f"{pro_eintrag(b, prog):.1f} µs at {b.eintraege:,}: {q:.2f} × (at most 1.3; "
             f"the floor: {pro_eintrag(a, 'floor'):.1f} and {pro_eintrag(b, 'floor'):.1f} µs, {qf:.2f} ×)",
             q <= 1.3)
    if "1" in nach:
        m = max(nach["1"].rss[prog]) / 1024
        ziel(f"Workload 1: peak memory {m:.1f} MiB (at most 64)", m <= 64)
    if "4" in nach:
        w = nach["4"]
        aus.append(f"- Workload 4: {pro_eintrag(w, prog):.1f} µs per entry "
                   f"(floor {pro_eintrag(w, 'floor'):.1f} µs)")
    return "\n".join(aus)


def kopf(bench):
    fs = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", bench.basis], capture_output=True,
                        text=True).stdout.strip()
    return (f"{os.cpu_count()} cores, {os.uname().sysname} {os.uname().release}, "
            f"file system {fs} ({bench.basis}), {time.strftime('%Y-%m-%d %H:%M')}")


def schreibe_readme(pfad, text):
    anfang, ende = "<!-- tabelle -->", "<!-- /tabelle -->"
    with open(pfad, encoding="utf-8") as f:
        inhalt = f.read()
    a, e = inhalt.index(anfang) + len(anfang), inhalt.index(ende)
    with open(pfad, "w", encoding="utf-8") as f:
        f.write(inhalt[:a] + "\n" + text + "\n" + inhalt[e:])


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--programm", default=os.path.join(WURZEL, "build", "umbenenner"))
    p.add_argument("--floor", default=os.path.join(WURZEL, "build", "bench", "xo_floor"))
    p.add_argument("--runden", type=int, default=5, help="rounds per workload (at least 5 for a real run)")
    p.add_argument("--runden-gross", type=int, default=3, help="rounds for the largest size of workload 5")
    p.add_argument("--gross", type=int, default=1_000_000, help="the large size of workload 5")
    p.add_argument("--nur", help="comma-separated workloads to run, e.g. 1,3 or 5")
    p.add_argument("--tmp", default="/tmp", help="where the temporary folder goes (on disk)")
    p.add_argument("--smoke", action="store_true", help="tiny sizes, one round; fails on any mismatch")
    p.add_argument("--ohne-perl", action="store_true", help="leave perl rename out")
    p.add_argument("--readme", help="put the table into this README between its markers")
    p.add_argument("--vorher", help="another build of the program, run alongside (a before/after comparison)")
    args = p.parse_args()

    if not os.access(args.programm, os.X_OK):
        sys.exit(f"missing: {args.programm} (bench/bench.sh builds it)")
    baue_floor(args.floor)
    bench = Bench(args)
    try:
        ws = workloads(args, bench)
        print(kopf(bench), flush=True)
        nach = {w.nr: w for w in ws}
        if "3" in nach:
            bereite_undo_vor(bench, einordner_workload("1", "", nach["3"].eintraege, 1), nach["3"])
        start = time.perf_counter()
        for w in ws:
            bench.lauf_workload(w)
        text = (f"{kopf(bench)}; {args.runden} rounds"
                + (f" ({args.runden_gross} at {args.gross:,})" if "5b" in nach else "")
                + f"; median (min–max); total {time.perf_counter() - start:.0f} s\n\n"
                + tabelle(ws) + "\n\n" + ziele(ws) + "\n\n" + cpu_tabelle(ws))
        if bench.vorher:
            text += (f"\n\nThe same rounds with {bench.vorher} in place of umbenenner:\n\n"
                     + tabelle(ws, "vorher") + "\n\n" + ziele(ws, "vorher") + "\n\n" + cpu_tabelle(ws, "vorher"))
        print("\n" + text)
        fehler = [f"{w.nr}: {f}" for w in ws for f in w.fehler]
        if fehler:
            print("\nMISMATCHES:\n" + "\n".join(fehler))
        elif args.readme:
            schreibe_readme(args.readme, text)
        return 1 if fehler else 0
    finally:
        shutil.rmtree(bench.basis, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
