#!/usr/bin/env python3
"""Benchmark: umbenenner against the floor (one listing, rename(2) only) and
against perl rename (file-rename fed by find -print0 | xargs -0), and the
Windows build under Wine with and without a console.

Every workload is created in a fresh temporary folder on the disk; each tool
runs on a fresh copy of the same tree, the tools taking turns round by round.
Before timing, the tree that each tool leaves behind is compared with the
floor's; every timed round is checked again. Wall time is measured around the
process, peak resident memory comes from GNU time.

    bench/bench.sh                  # build, then the full benchmark
    bench/bench.py --smoke ...      # tiny sizes, one round: does it all work?
    bench/bench.py --strace ...     # and system calls per entry (small sizes)
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

WURZEL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The list file of workloads 1, 2 and 5, and the same three pairs as the
# list file reader stores them (a leading double quote anchors at the start).
LISTE = 'S  - \nE _\nS "Track \nE "T\nS Artist\nE Interpret\n'
PAARE = [" - ", "_", '"Track ', '"T', "Artist", "Interpret"]
PERL = "s/ - /_/gi; s/^Track /T/i; s/Artist/Interpret/gi"
# The way back, for perl rename in the undo workloads.
PERL_ZURUECK = "s/^T/Track /i; s/_/ - /gi; s/Interpret/Artist/gi"

# Workload 4: "Song_0000.mp3" ... all become "Song.mp3" and are numbered.
LISTE_SONG = "S _\nE\n" + "".join(f"S {z}\nE\n" for z in "0123456789")
PAARE_SONG = ["_", ""] + [x for z in "0123456789" for x in (z, "")]
PERL_SONG = (r'my ($d, $n) = m{^(.*/)?([^/]*)$}s; $d //= "";'
             r' my ($b, $e) = $n =~ /^(.*)(\.[^.]*)$/s ? ($1, $2) : ($n, "");'
             r' $b =~ s/[_0-9]//g; my $neu = "$b$e";'
             r' if ($neu ne $n && -e "$d$neu") { my $i = 1; $i++ while -e "$d$b($i)$e"; $neu = "$b($i)$e" }'
             r' $_ = "$d$neu"')

KONSOLE, OHNE_KONSOLE, WINE_VORHER = "wine, console", "wine, no console", "wine, before"
WERKZEUGE = ["floor", "umbenenner", "perl rename", "vorher", KONSOLE, OHNE_KONSOLE, WINE_VORHER]
# Above this size the separate check before the timing is left out: every
# timed round is checked against the floor's first round instead.
GROSS = 200_000
# A run that hangs (a Wine console waiting for an answer) ends the benchmark.
ZEITLIMIT = 3600

# The targets: the program's median against the floor's, at most.
ZIEL_FLOOR = {"1": 0.95, "2": 1.15, "3": 1.05, "4a": 3.0, "4b": 3.0, "5b": 0.95, "5c": 1.05}
ZIEL_RSS_MIB = {"5b": 40, "5c": 16}
ZIEL_WINE = 1.5
# The Windows build without a console against an earlier one (--wine-vorher), at most.
ZIEL_WINE_VORHER = 0.4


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
    def __init__(self, nr, titel, eintraege, baum, programm, floor, perl, runden,
                 werkzeuge=None, vorbereitung=None):
        self.nr, self.titel, self.eintraege = nr, titel, eintraege
        self.baum = baum            # () -> iterable of (folder, [names]); folders relative
        self.programm = programm    # (bench) -> argv, the program's Windows-view arguments
        self.floor = floor          # (bench) -> argv
        self.perl = perl            # (bench) -> shell command, or None: perl rename sits out
        self.runden = runden
        self.eigene = werkzeuge     # the tools of this workload when not the usual ones
        self.vorbereitung = vorbereitung  # (bench, workload) -> None, before the first run
        self.zeiten = {w: [] for w in WERKZEUGE}
        self.rss = {w: [] for w in WERKZEUGE}
        self.cpu = {w: [] for w in WERKZEUGE}  # user + system seconds
        self.aufrufe = {}           # tool -> (calls per entry, {call: per entry})
        self.gezaehlt = None        # the two sizes whose calls were counted
        self.fehler = []


def lies_pty(master, ende):
    """Drains the console's other side so that nothing written to it blocks."""
    while not ende.is_set():
        if select.select([master], [], [], 0.1)[0]:
            try:
                if not os.read(master, 65536):
                    return
            except OSError:
                return


def halte_wineserver():
    """Makes sure a Wine server runs before a measured Wine start, so that no
    run pays for starting it (and strace does not count it). Its own process
    ends a minute after its last client; when one already runs, this one
    exits at once."""
    subprocess.run(["wineserver", "-p60"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, start_new_session=True)


def mit_terminal():
    """In the child: the pseudo-terminal on standard input becomes its
    controlling terminal, its process group the foreground one."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Bench:
    def __init__(self, args):
        self.args = args
        self.programm = os.path.abspath(args.programm)
        self.floor_exe = os.path.abspath(args.floor)
        self.perl_da = shutil.which("file-rename") is not None and not args.ohne_perl
        self.vorher = os.path.abspath(args.vorher) if args.vorher else None
        self.wine_exe = os.path.abspath(args.wine_exe) if args.wine_exe else None
        self.wine_vorher = os.path.abspath(args.wine_vorher) if args.wine_vorher and self.wine_exe else None
        self.time_exe = shutil.which("time", path="/usr/bin:/bin")
        self.basis = os.path.realpath(tempfile.mkdtemp(prefix="xo-bench-", dir=args.tmp))
        self.lauf = os.path.join(self.basis, "lauf")
        self.liste = os.path.join(self.basis, "liste.dat")
        self.liste_song = os.path.join(self.basis, "song.dat")
        self.log = os.path.join(self.basis, "lauf.log")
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
        """argv of one tool, or a shell command (then True)."""
        if werkzeug == "umbenenner":
            return w.programm(self), False
        if werkzeug == "vorher":
            return [self.vorher] + w.programm(self)[1:], False
        if werkzeug in (KONSOLE, OHNE_KONSOLE):
            return ["wine", self.wine_exe] + w.programm(self)[1:], False
        if werkzeug == WINE_VORHER:
            return ["wine", self.wine_vorher] + w.programm(self)[1:], False
        if werkzeug == "floor":
            return w.floor(self), False
        return w.perl(self), True

    def fuehre_aus(self, w, werkzeug, vorsatz):
        """Runs one tool on the tree in lauf behind vorsatz (a measuring
        tool's argv); wall seconds. Standard input is not a terminal, except
        for the Wine run with a console: there it is a pseudo-terminal."""
        befehl, shell = self.befehl(w, werkzeug)
        argv = vorsatz + (["bash", "-c", befehl] if shell else befehl)
        # Every run starts without the log of an earlier one (which the
        # program would read whole before it replaces it).
        if os.path.exists(self.log):
            os.remove(self.log)
        ausgabe = os.path.join(self.basis, "ausgabe-" + werkzeug.replace(",", "").replace(" ", "-") + ".txt")
        umgebung = dict(os.environ)
        if werkzeug in (KONSOLE, OHNE_KONSOLE, WINE_VORHER):
            halte_wineserver()
            umgebung.setdefault("TERM", "xterm")  # both Wine runs alike
        master = slave = leser = None
        ende = threading.Event()
        if werkzeug == KONSOLE:
            master, slave = pty.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            leser = threading.Thread(target=lies_pty, args=(master, ende), daemon=True)
            leser.start()
        try:
            with open(ausgabe, "wb") as aus:
                t0 = time.perf_counter()
                p = subprocess.Popen(argv, stdin=slave if slave is not None else subprocess.DEVNULL,
                                     stdout=aus, stderr=subprocess.STDOUT, cwd=self.basis, env=umgebung,
                                     start_new_session=slave is not None,
                                     preexec_fn=mit_terminal if slave is not None else None)
                # A wait with a timeout polls in steps of up to 50 ms, which
                # would round every time up to them: the limit is a timer.
                wecker = threading.Timer(ZEITLIMIT, p.kill)
                wecker.start()
                try:
                    p.wait()
                finally:
                    wecker.cancel()
                t1 = time.perf_counter()
        finally:
            if leser:
                ende.set()
                leser.join()
                os.close(slave)
                os.close(master)
        if p.returncode != 0:
            raise RuntimeError(f"{werkzeug} ended with {p.returncode}: see {ausgabe}")
        return t1 - t0

    def starte(self, w, werkzeug):
        """Runs one tool; wall seconds, peak RSS in KiB and CPU seconds (user
        and system)."""
        rss_datei = os.path.join(self.basis, "rss")
        sekunden = self.fuehre_aus(w, werkzeug, [self.time_exe, "-f", "%M %U %S", "-o", rss_datei])
        with open(rss_datei) as f:
            rss, user, system = f.read().split()[-3:]
        return sekunden, int(rss), float(user) + float(system)

    def zaehle(self, w, werkzeug):
        """Runs one tool under strace on a fresh tree; its system calls by name."""
        datei = os.path.join(self.basis, "strace.txt")
        self.erzeuge(w.baum)
        try:
            self.fuehre_aus(w, werkzeug, ["strace", "-f", "-c", "-o", datei])
        finally:
            self.aufraeumen()
        return lies_strace(datei)

    def werkzeuge(self, w):
        if w.eigene:
            return w.eigene + ([WINE_VORHER] if self.wine_vorher else [])
        return [x for x in WERKZEUGE[:4]
                if (x != "perl rename" or (self.perl_da and w.perl)) and (x != "vorher" or self.vorher)]

    def pruefe(self, w):
        """Runs every tool once and compares its tree with the floor's."""
        erwartet = None
        for werkzeug in self.werkzeuge(w):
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
                w.fehler.append(f"{werkzeug}: tree differs from the floor's {unterschied(erwartet, nachher)}")
        return erwartet

    def miss(self, w, erwartet):
        """The timed rounds. Without an expected tree, the floor's first run
        (it opens the first round) gives it."""
        werkzeuge = self.werkzeuge(w)
        for runde in range(w.runden):
            k = runde % len(werkzeuge)
            reihe = werkzeuge[k:] + werkzeuge[:k]
            if w.eigene:  # the floor first, then the two Wine runs, each first every other round
                reihe = werkzeuge[:1] + (werkzeuge[1:] if runde % 2 == 0 else werkzeuge[:0:-1])
            for werkzeug in reihe:
                self.erzeuge(w.baum)
                sekunden, rss, cpu = self.starte(w, werkzeug)
                abbild = self.abbild()
                if erwartet is None:
                    erwartet = abbild
                elif abbild != erwartet:
                    w.fehler.append(f"{werkzeug}: tree of round {runde + 1} differs from the floor's "
                                    f"{unterschied(erwartet, abbild)}")
                self.aufraeumen()
                w.zeiten[werkzeug].append(sekunden)
                w.rss[werkzeug].append(rss)
                w.cpu[werkzeug].append(cpu)
            print(f"  round {runde + 1}: " + ", ".join(
                f"{x} {w.zeiten[x][-1]:.3f} s (CPU {w.cpu[x][-1]:.2f})" for x in werkzeuge), flush=True)

    def lauf_workload(self, w):
        print(f"== {w.nr}. {w.titel} ({w.eintraege:,} entries, {w.runden} rounds)", flush=True)
        if w.vorbereitung:
            w.vorbereitung(self, w)
        if w.eigene:
            # A Wine run at full size takes minutes: every timed round is
            # checked against the floor's instead, after one small untimed
            # run, so that the first timed one does not load Wine alone.
            klein = wine_workload(50, 1)
            self.erzeuge(klein.baum)
            self.starte(klein, OHNE_KONSOLE)
            self.aufraeumen()
        # The smoke run's one round checks every tree against the floor's all the same.
        gesondert = w.eintraege <= GROSS and not w.eigene and not self.args.smoke
        erwartet = self.pruefe(w) if gesondert else None
        if not w.fehler:
            self.miss(w, erwartet)
        for f in w.fehler:
            print("  MISMATCH: " + f, flush=True)

    def zaehle_workload(self, w, klein, doppelt):
        """System calls per renamed entry: the calls at twice the small size
        less those at the small size, over the difference in entries, so that
        the start of a process (and of Wine) drops out."""
        print(f"== strace {w.nr}. {w.titel} ({klein.eintraege:,} and {doppelt.eintraege:,} entries)",
              flush=True)
        for x in (klein, doppelt):
            if x.vorbereitung:
                x.vorbereitung(self, x)
        werkzeuge = [x for x in self.werkzeuge(w) if x != "perl rename"]
        n = doppelt.eintraege - klein.eintraege
        for werkzeug in werkzeuge:
            a, b = self.zaehle(klein, werkzeug), self.zaehle(doppelt, werkzeug)
            je = {name: (b.get(name, 0) - a.get(name, 0)) / n for name in set(a) | set(b)}
            gesamt = je.pop("total", 0.0)
            w.aufrufe[werkzeug] = (gesamt, je)
            w.gezaehlt = (klein.eintraege, doppelt.eintraege)
            print(f"  {werkzeug}: {gesamt:.2f} calls per entry ({aufruf_liste(je)})", flush=True)


def unterschied(erwartet, abbild):
    fehlt = sorted(set(erwartet) - set(abbild))[:3]
    zuviel = sorted(set(abbild) - set(erwartet))[:3]
    return f"(missing {fehlt}, extra {zuviel})"


def lies_strace(datei):
    """The call counts of a strace -c summary, by name, and 'total'."""
    zahlen = {}
    with open(datei) as f:
        for zeile in f:
            teile = zeile.split()
            if len(teile) in (5, 6) and teile[0][0].isdigit() and teile[3].isdigit():
                zahlen[teile[-1]] = zahlen.get(teile[-1], 0) + int(teile[3])
    return zahlen


def aufruf_liste(je, schwelle=0.05):
    """The calls made about once per entry or more often, most frequent first."""
    haeufig = sorted(((v, k) for k, v in je.items() if v >= schwelle), reverse=True)
    return ", ".join(f"{k} {v:.2f}" for v, k in haeufig) or "–"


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


def programm_einordner(liste, *mehr):
    return lambda b: [b.programm, windows(b.lauf) + "\\*.mp3", "/L:" + windows(liste(b)),
                      "/E:" + windows(b.log)] + list(mehr)


def einordner_workload(nr, titel, n, runden):
    return Workload(
        nr, titel, n, w_einordner(n), programm_einordner(lambda b: b.liste),
        lambda b: [b.floor_exe, b.lauf, ".mp3"] + PAARE,
        lambda b: f"find '{b.lauf}' -maxdepth 1 -iname '*.mp3' -print0 | xargs -0 -r file-rename -d -e '{PERL}'",
        runden)


def baum_workload(alben, cds, dateien, runden):
    return Workload(
        "2", f"{alben * (cds + 1):,} folders, {dateien} files each, /V", alben * (cds + 1) * dateien,
        w_baum(alben, cds, dateien), programm_einordner(lambda b: b.liste, "/V"),
        lambda b: [b.floor_exe, "-r", b.lauf, ".mp3"] + PAARE,
        lambda b: f"find '{b.lauf}' -mindepth 1 -iname '*.mp3' -print0 | xargs -0 -r file-rename -d -e '{PERL}'",
        runden)


def kollisions_workload(nr, n, runden, mit_perl):
    """n files whose new names all collide; perl rename asks the file system
    for every candidate, which at 20,000 takes many minutes: it sits out there."""
    breite = max(4, len(str(n - 1)))
    return Workload(
        nr, f"all new names collide (numbered), {n:,}", n,
        lambda: [("", (f"Song_{i:0{breite}d}.mp3" for i in range(n)))],
        programm_einordner(lambda b: b.liste_song),
        lambda b: [b.floor_exe, b.lauf, ".mp3"] + PAARE_SONG,
        (lambda b: f"find '{b.lauf}' -maxdepth 1 -iname '*.mp3' -print0 | "
                   f"xargs -0 -r file-rename -e '{PERL_SONG}'") if mit_perl else None,
        runden)


def undo_workload(nr, titel, n, runden):
    """The undo (/R) of workload 1 at n files. Its start (the tree and the log
    that the program leaves) is made when the workload's turn comes; the floor
    renames back the log's lines in the program's order (last line first)."""
    log = f"undo-{nr}-{n}.log"
    liste = f"undo-{nr}-{n}.liste"

    def vorbereitung(bench, w):
        w1 = einordner_workload(nr, "", n, 1)
        bench.erzeuge(w1.baum)
        befehl = w1.programm(bench)
        befehl[befehl.index("/E:" + windows(bench.log))] = "/E:" + windows(os.path.join(bench.basis, log))
        subprocess.run(befehl, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        namen = [p for p in bench.abbild() if not p.endswith("/")]
        bench.aufraeumen()
        with open(os.path.join(bench.basis, log), encoding="utf-16") as f:
            zeilen = [z.split("\t") for z in f.read().splitlines() if z]
        with open(os.path.join(bench.basis, liste), "w", encoding="utf-8") as f:
            for alt, neu in reversed(zeilen):
                f.write(nativ(neu) + "\t" + nativ(alt) + "\n")
        w.baum = lambda: [("", namen)]

    return Workload(
        nr, titel, n, None,
        lambda b: [b.programm, "/R", "/E:" + windows(os.path.join(b.basis, log))],
        lambda b: [b.floor_exe, "-l", os.path.join(b.basis, liste)],
        lambda b: (f"find '{b.lauf}' -maxdepth 1 -iname '*.mp3' -print0 | "
                   f"xargs -0 -r file-rename -d -e '{PERL_ZURUECK}'"),
        runden, vorbereitung=vorbereitung)


def wine_workload(n, runden):
    """Workload 1 under Wine, standard input a console (a pseudo-terminal) and
    not a terminal; the floor gives the tree to compare with."""
    w = einordner_workload("W", f"workload 1 at {n:,} under Wine", n, runden)
    w.eigene = ["floor", KONSOLE, OHNE_KONSOLE]
    return w


def workloads(args, bench, groessen):
    """The workloads at the sizes of groessen (keys as in GROESSEN_VOLL)."""
    g = groessen
    r = args.runden
    liste = [
        einordner_workload("1", "one folder, *.mp3, three pairs", g["1"], r),
        baum_workload(*g["2"], r),
        undo_workload("3", "undo (/R) of workload 1", g["1"], r),
        kollisions_workload("4a", g["4a"], r, True),
        kollisions_workload("4b", g["4b"], r, False),
    ]
    if g.get("5a"):
        liste.append(einordner_workload("5a", f"workload 1 at {g['5a']:,}", g["5a"], r))
    liste.append(einordner_workload("5b", f"workload 1 at {g['5b']:,}", g["5b"], args.runden_gross))
    liste.append(undo_workload("5c", f"undo (/R) of workload 1 at {g['5b']:,}", g["5b"], args.runden_gross))
    liste[-1].perl = None  # workload 3 shows perl rename's undo; at this size it costs a quarter of an hour
    if args.smoke:
        liste[-2].perl = None  # the command of workload 1 again
    if bench.wine_exe:
        liste.append(wine_workload(g["W"], args.runden_wine))
    gewaehlt = args.nur.split(",") if args.nur else None
    return [w for w in liste if not gewaehlt or w.nr in gewaehlt or w.nr[0] in gewaehlt]


def groessen_voll(args):
    return {"1": 100_000, "2": (40, 49, 50), "4a": 2_000, "4b": 20_000, "5a": 10_000,
            "5b": args.gross, "W": 10_000}


GROESSEN_SMOKE = {"1": 200, "2": (2, 3, 5), "4a": 30, "4b": 60, "5a": 0, "5b": 400, "W": 50}


def groessen_strace(n):
    """A small instance of every workload at about n entries (workload 5 at
    ten times that)."""
    baum = (n // 500, 9, 50) if n >= 500 else (1, 9, max(1, n // 10))
    return {"1": n, "2": baum, "4a": n, "4b": n, "5a": 0, "5b": 10 * n, "W": n}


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


def runden_quotient(a, b):
    """The median of the rounds' own ratios: the runs of one round follow
    each other, so a machine that changes its speed between rounds (this
    one switches between two) moves both times of a round alike. Where the
    rounds cannot be paired, the ratio of the medians."""
    if not a or not b:
        return None
    if len(a) == len(b) and all(b):
        return statistics.median(x / y for x, y in zip(a, b))
    return statistics.median(a) / statistics.median(b) if statistics.median(b) else None


def quotient(w, prog, gegen):
    return runden_quotient(w.zeiten[prog], w.zeiten[gegen])


def verhaeltnis(w, prog, gegen):
    q = quotient(w, prog, gegen)
    return "–" if q is None else f"{q:.2f}"


def mib(werte):
    return f"{max(werte) / 1024:.1f}" if werte else "–"


def pro_eintrag(w, werkzeug):
    return statistics.median(w.zeiten[werkzeug]) / w.eintraege * 1e6


def tabelle(ws, prog="umbenenner"):
    zeilen = [
        "| # | Workload | Entries | umbenenner | floor | perl rename | × floor | × perl | "
        "µs per entry: umbenenner / floor | peak RSS MiB: umbenenner / floor / perl |",
        "|---|---|---:|---|---|---|---:|---:|---|---|",
    ]
    for w in ws:
        if w.eigene or not w.zeiten[prog]:
            continue
        je = f"{pro_eintrag(w, prog):.1f} / {pro_eintrag(w, 'floor'):.1f}" if w.zeiten["floor"] else "–"
        zeilen.append(
            f"| {w.nr} | {w.titel} | {w.eintraege:,} | {zeit(w.zeiten[prog])} | "
            f"{zeit(w.zeiten['floor'])} | {zeit(w.zeiten['perl rename'])} | {verhaeltnis(w, prog, 'floor')} | "
            f"{verhaeltnis(w, prog, 'perl rename')} | {je} | {mib(w.rss[prog])} / {mib(w.rss['floor'])} / "
            f"{mib(w.rss['perl rename'])} |")
    return "\n".join(zeilen) if len(zeilen) > 2 else ""


def wine_tabelle(ws):
    zeilen = [
        "| # | Workload | Entries | Wine, console | Wine, no console | console / no console | "
        "Wine, before (no console) | no console / before | floor (native) | peak RSS MiB: console / no console |",
        "|---|---|---:|---|---|---:|---|---:|---|---|",
    ]
    for w in ws:
        if w.eigene and w.zeiten[KONSOLE]:
            vorher = w.zeiten[WINE_VORHER]
            zeilen.append(
                f"| {w.nr} | {w.titel} | {w.eintraege:,} | {zeit(w.zeiten[KONSOLE])} | "
                f"{zeit(w.zeiten[OHNE_KONSOLE])} | {verhaeltnis(w, KONSOLE, OHNE_KONSOLE)} | "
                f"{zeit(vorher) if vorher else '–'} | {verhaeltnis(w, OHNE_KONSOLE, WINE_VORHER) if vorher else '–'} | "
                f"{zeit(w.zeiten['floor'])} | {mib(w.rss[KONSOLE])} / {mib(w.rss[OHNE_KONSOLE])} |")
    return "\n".join(zeilen) if len(zeilen) > 2 else ""


def cpu_tabelle(ws, prog="umbenenner"):
    """CPU seconds (user and system): on a busy machine the wall times
    wander more than these."""
    zeilen = ["| # | CPU s: umbenenner | floor | perl rename | × floor |", "|---|---|---|---|---:|"]
    for w in ws:
        if w.eigene or not w.cpu[prog]:
            continue
        a, b = w.cpu[prog], w.cpu["floor"]
        q = runden_quotient(a, b)
        f = "–" if q is None else f"{q:.2f}"
        zeilen.append(f"| {w.nr} | {zeit(a)} | {zeit(b)} | {zeit(w.cpu['perl rename'])} | {f} |")
    return "\n".join(zeilen).replace(" s (", " (") if len(zeilen) > 2 else ""


def strace_tabelle(ws, prog="umbenenner"):
    zeilen = ["| # | Workload | Entries counted | calls per entry: umbenenner | floor | × floor | "
              "umbenenner's calls per entry |",
              "|---|---|---|---:|---:|---:|---|"]
    for w in ws:
        for werkzeug in ((KONSOLE, OHNE_KONSOLE, WINE_VORHER) if w.eigene else (prog,)):
            if werkzeug not in w.aufrufe or "floor" not in w.aufrufe:
                continue
            gesamt, je = w.aufrufe[werkzeug]
            floor = w.aufrufe["floor"][0]
            titel = w.titel + (f" ({werkzeug})" if w.eigene else "")
            zeilen.append(f"| {w.nr} | {titel} | {w.gezaehlt[0]:,} and {w.gezaehlt[1]:,} | {gesamt:.2f} | "
                          f"{floor:.2f} | {gesamt / floor if floor else float('nan'):.2f} | {aufruf_liste(je)} |")
    return "\n".join(zeilen) if len(zeilen) > 2 else ""


def ziele(ws, prog="umbenenner", flach=1.25):
    """Every target with its measured value, met or MISSED."""
    nach = {w.nr: w for w in ws}
    aus = []

    def ziel(text, ok):
        aus.append(f"- {text}: {'met' if ok else 'MISSED'}")

    for nr, grenze in ZIEL_FLOOR.items():
        w = nach.get(nr)
        q = quotient(w, prog, "floor") if w else None
        if q is not None:
            ziel(f"Workload {nr} ({w.titel}): {q:.2f} × floor (at most {grenze})", q <= grenze)
        if w and nr in ZIEL_RSS_MIB and w.rss[prog]:
            m, g = max(w.rss[prog]) / 1024, ZIEL_RSS_MIB[nr]
            ziel(f"Workload {nr} ({w.titel}): peak memory {m:.1f} MiB (at most {g})", m <= g)
        a, b = {"4b": ("4a", "4b"), "5b": ("5a", "5b")}.get(nr, (None, None))
        a, b = nach.get(a), nach.get(b)
        if not (a and b and a.zeiten[prog] and b.zeiten[prog]):
            continue
        q = pro_eintrag(b, prog) / pro_eintrag(a, prog)
        text = (f"Workload {nr[0]}: {pro_eintrag(a, prog):.1f} µs per entry at {a.eintraege:,}, "
                f"{pro_eintrag(b, prog):.1f} µs at {b.eintraege:,}: {q:.2f} × (the floor: "
                f"{pro_eintrag(a, 'floor'):.1f} and {pro_eintrag(b, 'floor'):.1f} µs, "
                f"{pro_eintrag(b, 'floor') / pro_eintrag(a, 'floor'):.2f} ×)")
        if nr == "4b":
            ziel(text + f", flat: at most {flach} ×", q <= flach)
        else:
            aus.append("- " + text)
    w = nach.get("W")
    if w and prog == "umbenenner":
        q = quotient(w, KONSOLE, OHNE_KONSOLE)
        if q is not None:
            ziel(f"Workload W ({w.titel}): {q:.2f} × with a console against without (at most {ZIEL_WINE})",
                 q <= ZIEL_WINE)
        q = quotient(w, OHNE_KONSOLE, WINE_VORHER) if w.zeiten[WINE_VORHER] else None
        if q is not None:
            ziel(f"Workload W ({w.titel}): {q:.2f} × the earlier build, no console (at most {ZIEL_WINE_VORHER})",
                 q <= ZIEL_WINE_VORHER)
    return "\n".join(aus)


def kopf(bench):
    fs = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", bench.basis], capture_output=True,
                        text=True).stdout.strip()
    return (f"{os.cpu_count()} cores, {os.uname().sysname} {os.uname().release}, "
            f"file system {fs} ({bench.basis}), {time.strftime('%Y-%m-%d %H:%M')}")


def bericht(ws, prog, args):
    teile = [tabelle(ws, prog), ziele(ws, prog, args.flach), wine_tabelle(ws) if prog == "umbenenner" else "",
             cpu_tabelle(ws, prog)]
    if any(w.aufrufe for w in ws):
        teile.append("System calls per renamed entry (strace -f -c; the calls at the larger size less "
                     "those at the smaller, over the difference in entries):\n\n"
                     + strace_tabelle(ws, prog))
    return "\n\n".join(t for t in teile if t)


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
    p.add_argument("--wine-exe", help="the Windows build for the Wine row (default: build-win/umbenenner.exe; "
                                      "with --smoke only when given here or in XO_WIN_EXE)")
    p.add_argument("--ohne-wine", action="store_true", help="leave the Wine row out")
    p.add_argument("--runden", type=int, default=5,
                   help="rounds per workload (at least 5 for a real run; 0: check the trees only)")
    p.add_argument("--runden-gross", type=int, default=3,
                   help="rounds for the largest size of workload 5 and its undo (fewer: they take long)")
    p.add_argument("--runden-wine", type=int, default=3,
                   help="rounds of the Wine row (each Wine run at 10,000 files takes minutes)")
    p.add_argument("--gross", type=int, default=1_000_000, help="the large size of workload 5")
    p.add_argument("--nur", help="comma-separated workloads to run, e.g. 1,3 or 4 or 5c or W")
    p.add_argument("--tmp", default="/tmp", help="where the temporary folder goes (on disk)")
    p.add_argument("--smoke", action="store_true", help="tiny sizes, one round; fails on any mismatch")
    p.add_argument("--ohne-perl", action="store_true", help="leave perl rename out")
    p.add_argument("--strace", action="store_true",
                   help="also count system calls per renamed entry, program against floor, at small sizes")
    p.add_argument("--strace-n", type=int, default=2_000, help="the small size for --strace")
    p.add_argument("--flach", type=float, default=1.25,
                   help="workload 4: how much the time per entry may grow from 2,000 to 20,000 and count as flat")
    p.add_argument("--readme", help="put the report into this README between its markers")
    p.add_argument("--vorher", help="another build of the program, run alongside (a before/after comparison)")
    p.add_argument("--wine-vorher", help="another Windows build, run alongside in the Wine row without a console")
    args = p.parse_args()
    if args.smoke:
        args.runden = args.runden_gross = args.runden_wine = 1
        args.strace_n = min(args.strace_n, 100)
    if not args.wine_exe and not args.ohne_wine:
        standard = os.path.join(WURZEL, "build-win", "umbenenner.exe")
        args.wine_exe = os.environ.get("XO_WIN_EXE") if args.smoke else standard
    if args.ohne_wine or (args.wine_exe and not os.path.exists(args.wine_exe)) or not shutil.which("wine"):
        if args.wine_exe and not args.ohne_wine:
            print(f"no Wine row: missing {args.wine_exe} or wine", flush=True)
        args.wine_exe = None
    os.environ["WINEDEBUG"] = "-all"

    if not os.access(args.programm, os.X_OK):
        sys.exit(f"missing: {args.programm} (bench/bench.sh builds it)")
    if args.strace and not shutil.which("strace"):
        sys.exit("missing: strace")
    baue_floor(args.floor)
    bench = Bench(args)
    try:
        ws = workloads(args, bench, GROESSEN_SMOKE if args.smoke else groessen_voll(args))
        print(kopf(bench), flush=True)
        start = time.perf_counter()
        for w in ws:
            bench.lauf_workload(w)
        if args.strace:
            # by number: a workload without a small instance (5a) is left out
            klein = {x.nr: x for x in workloads(args, bench, groessen_strace(args.strace_n))}
            doppelt = {x.nr: x for x in workloads(args, bench, groessen_strace(2 * args.strace_n))}
            for w in ws:
                if w.nr in klein and w.nr in doppelt:
                    bench.zaehle_workload(w, klein[w.nr], doppelt[w.nr])
        gross = [w for w in ws if w.nr in ("5b", "5c")]
        mit_wine = any(w.eigene for w in ws)
        text = (f"{kopf(bench)}; {args.runden} rounds"
                + (f" ({args.runden_gross} for workload 5 at {gross[0].eintraege:,})" if gross else "")
                + (f" ({args.runden_wine} for the Wine row)" if mit_wine else "")
                + f"; median (min–max); total {time.perf_counter() - start:.0f} s\n\n"
                + bericht(ws, "umbenenner", args))
        vergleich = ""
        if bench.vorher:
            vergleich = (f"\n\nThe same rounds with {bench.vorher} in place of umbenenner:\n\n"
                         + bericht(ws, "vorher", args))
        print("\n" + text + vergleich)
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
