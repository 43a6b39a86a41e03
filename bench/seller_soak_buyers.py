#!/usr/bin/python3
"""Buyers of the seller soak benchmark: they speak the peer protocol to one seller's listening
port for a given time and fetch one listing again and again, byte for byte against the
seller's own files. Mixed in are buyers that misbehave: a silent one (always one, and the very
first connection: it connects, says nothing and waits until the seller closes it, then comes
again), one that sends half a message and waits, and one that closes in the middle of a file.

  seller_soak_buyers.py --port N --listing TITLE --folder AD_FOLDER --seconds S --report FILE

Every 30 s, and at the end, it writes one JSON line of counts to the report file."""

import argparse
import json
import os
import socket
import threading
import time

# The seller listens again only a few ticks after each connection.
LISTEN_RETRY_S = 0.25


def connect(port, stop):
    """A connection to the seller, tried until the listener takes one (it is away for a few
    seconds after every connection); None when the run ends first."""
    while not stop.is_set():
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            time.sleep(LISTEN_RETRY_S)
    return None


def receive(peer, timeout=30):
    """One arrival, read as one message, as the seller sent it in one write."""
    peer.settimeout(timeout)
    data = peer.recv(65536)
    if not data:
        raise ConnectionError("closed")
    return data


def receive_exactly(peer, length, timeout=30):
    peer.settimeout(timeout)
    chunks, got = [], 0
    while got < length:
        data = peer.recv(min(65536, length - got))
        if not data:
            raise ConnectionError("closed in the middle of a file")
        chunks.append(data)
        got += len(data)
    return b"".join(chunks)


class Counts:
    def __init__(self):
        self.lock = threading.Lock()
        self.values = {"fetches": 0, "fetches_exact": 0, "fetches_wrong": 0, "busy": 0, "ungreeted": 0,
                       "failed": 0,
                       "silent": 0, "silent_closed_after_s": [], "half": 0, "cut": 0, "failures": []}

    def add(self, key, amount=1):
        with self.lock:
            self.values[key] += amount

    def note_failure(self, reason):
        with self.lock:
            self.values["failed"] += 1
            self.values["failures"] = (self.values["failures"] + [reason])[-5:]

    def note_silent_close(self, seconds):
        with self.lock:
            self.values["silent_closed_after_s"].append(round(seconds, 1))

    def snapshot(self):
        with self.lock:
            values = dict(self.values)
            closes = values.pop("silent_closed_after_s")
            values["silent_closed"] = len(closes)
            values["silent_closed_after_s_max"] = max(closes) if closes else None
            return values


def fetch(port, listing, expected, stop, counts, cut=False):
    """One whole fetch of the listing, or, with `cut`, one that closes halfway through its
    first file."""
    peer = connect(port, stop)
    if peer is None:
        return
    name = listing.encode("cp1252") + b"\\"
    with peer:
        try:
            greeting = receive(peer)
        except (OSError, ConnectionError):
            # Taken by a listener that went away before it greeted (the seller re-creates its
            # listener every fifth minute while nothing is transferred): never served.
            counts.add("ungreeted")
            return
        try:
            if greeting.startswith(b"501"):
                counts.add("busy")
                return
            peer.sendall(b"106soakbuyer")
            receive(peer)  # 206
            peer.sendall(b"111" + name)
            receive(peer)  # 202 and the total
            peer.sendall(b"100" + name)
            got = {}
            while True:
                answer = receive(peer)
                if answer.startswith(b"203"):
                    break
                if not answer.startswith(b"200"):
                    raise ConnectionError(f"unexpected {answer[:20]!r}")
                length, file_name = int(answer[3:12]), answer[16:].decode("cp1252")
                peer.sendall(b"105")
                if cut:
                    receive_exactly(peer, max(1, length // 2))
                    counts.add("cut")
                    return
                got[file_name] = receive_exactly(peer, length)
                peer.sendall(b"102")
            counts.add("fetches")
            counts.add("fetches_exact" if got == expected else "fetches_wrong")
        except (OSError, ConnectionError, ValueError) as error:
            counts.note_failure(f"{type(error).__name__}: {error}")


def silent(port, stop, counts):
    """Always one silent connection: it waits, saying nothing, until the seller closes it."""
    while not stop.is_set():
        peer = connect(port, stop)
        if peer is None:
            return
        counts.add("silent")
        opened = time.monotonic()
        with peer:
            peer.settimeout(1)
            while not stop.is_set():
                try:
                    if not peer.recv(65536):  # the greeting comes first, then the close
                        counts.note_silent_close(time.monotonic() - opened)
                        break
                except socket.timeout:
                    continue
                except OSError:
                    counts.note_silent_close(time.monotonic() - opened)
                    break


def half_message(port, stop, counts):
    """Half of a greeting answer, then nothing for a while."""
    peer = connect(port, stop)
    if peer is None:
        return
    counts.add("half")
    with peer:
        try:
            receive(peer)
            peer.sendall(b"10")
            peer.settimeout(20)
            peer.recv(65536)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--listing", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--report", required=True)
    args = parser.parse_args()
    expected = {}
    for name in sorted(os.listdir(args.folder)):
        path = os.path.join(args.folder, name)
        if os.path.isfile(path) and os.path.getsize(path) > 0:
            expected[name] = open(path, "rb").read()

    stop = threading.Event()
    counts = Counts()
    report = open(args.report, "a")

    def write_report():
        report.write(json.dumps(counts.snapshot()) + "\n")
        report.flush()

    # The first connection is the silent one; the others start once it is in.
    silent_buyer = threading.Thread(target=silent, args=(args.port, stop, counts), daemon=True)
    silent_buyer.start()
    while counts.snapshot()["silent"] == 0 and not stop.is_set():
        time.sleep(0.1)
    time.sleep(4)

    started = time.monotonic()
    next_report = started + 30
    round_number = 0
    side = []
    while time.monotonic() - started < args.seconds:
        round_number += 1
        if round_number % 7 == 0:
            side.append(threading.Thread(target=half_message, args=(args.port, stop, counts), daemon=True))
            side[-1].start()
            time.sleep(4)
        cut = round_number % 5 == 0
        fetch(args.port, args.listing, expected, stop, counts, cut=cut)
        time.sleep(1)
        if time.monotonic() >= next_report:
            write_report()
            next_report += 30
    stop.set()
    for thread in side + [silent_buyer]:
        thread.join(25)
    write_report()


if __name__ == "__main__":
    main()
