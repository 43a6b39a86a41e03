#!/usr/bin/python3
"""The accessibility client of the seller soak benchmark: it reads the client's windows over
the accessibility bus as a screen reader would, the Traffic tab's upload rows every second and
the whole tree of every window every tenth second, until it is stopped.

  seller_soak_reader.py"""

import os
import sys
import time

sys.dont_write_bytecode = True  # nothing is left beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import atspi_agent  # noqa: E402  (the end-to-end tests' driver: the same look-ups)


def main():
    # Window > Traffic, as the person at the seller's machine would open it.
    try:
        atspi_agent.handle({"op": "menu", "name": "Traffic", "timeout": 60})
    except Exception as error:  # the reading below goes on regardless
        print(f"reader: the Traffic tab was not opened: {error}", file=sys.stderr, flush=True)
    tick = 0
    while True:
        tick += 1
        try:
            atspi_agent.handle({"op": "rows", "name": "listUploads"})
            if tick % 10 == 0:
                atspi_agent.handle({"op": "dump"})
        except Exception as error:
            print(f"reader: {error}", file=sys.stderr, flush=True)
        time.sleep(1)


if __name__ == "__main__":
    main()
