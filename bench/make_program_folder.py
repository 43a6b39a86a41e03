#!/usr/bin/env python3
"""Writes a program folder for the start benchmark.

  make_program_folder.py limits FOLDER     the program's limits: 32,767 own listings at
                                           their fields' limits with their ad folders, 10,000
                                           saved ads with their folders, 10,000 saved
                                           searches, 500 custom categories
  make_program_folder.py saved-ads FOLDER  10,000 saved ads with their folders, nothing else
  make_program_folder.py oversized FOLDER SETTINGS
                                           a 100 MB file of each kind (listings.dat, sa.dat,
                                           srchhist.dat, custcat.dat) and a settings value of
                                           100 MB appended to SETTINGS
"""
import os
import sys

MB = 1000 * 1000


def text(s, width):
    """A quoted text item of exactly `width` characters (the field's limit)."""
    return '"' + (s + "x" * width)[:width] + '"'


def listing(n, active=False):
    title = text("Listing %05d " % n, 20)
    return ",".join([
        text("Category one", 30), text("Category two", 30), text("Category three", 30),
        text("City", 29), text("Country", 30), "#2026-12-01 10:20:30#",
        text("Description of listing %d " % n, 99), "#TRUE#", "99999999.99",
        '"Private"', text("State", 30), title, "#TRUE#" if active else "#FALSE#",
        text("Unit", 20)]) + "\r\n", title.strip('"')


def saved_ad(n):
    # title, description, seller, price, three categories, seller type, city, state,
    # country, negotiable, date
    cells = ["Saved ad %05d" % n, "A saved ad's description " * 3, "seller%d" % (n % 100),
             "1234.50 each", "Category one", "Category two", "Category three", "Private",
             "City", "State", "Country", "True", "2026-12-01"]
    return ",".join('"%s"' % c for c in cells) + "\r\n"


def saved_search(n):
    items = ["#2026-12-01 10:20:30#", '"keywords %d"' % n, '"user"', '"Category one"',
             '"Category two"', '"Category three"', '"10"', '"1000"', '"City"', '"State"',
             '"Country"', '"Private"', "0"]
    return ",".join(items) + "\r\n"


def custom_category(n):
    return '%d,"*Custom %d",%d\r\n' % (100000 + n, n, 0 if n < 50 else 100000 + n % 50)


def write(path, lines):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.writelines(lines)


def write_to_size(path, make, size):
    with open(path, "w", encoding="latin-1", newline="") as f:
        n, written = 0, 0
        while written < size:
            line = make(n)
            f.write(line)
            written += len(line)
            n += 1


def write_saved_ads(folder):
    write(os.path.join(folder, "sa.dat"), [saved_ad(n) for n in range(10000)])
    for n in range(10000):
        os.makedirs(os.path.join(folder, "saved", "seller%d" % (n % 100), "Saved ad %05d" % n),
                    exist_ok=True)


def main():
    kinds = {"limits": 3, "saved-ads": 3, "oversized": 4}
    if len(sys.argv) != kinds.get(sys.argv[1] if len(sys.argv) > 1 else "", 0):
        sys.exit(__doc__)
    kind, folder = sys.argv[1], sys.argv[2]
    ads = os.path.join(folder, "user", "my_ads")
    os.makedirs(ads, exist_ok=True)
    if kind == "limits":
        lines = []
        for n in range(1, 32768):
            line, title = listing(n)
            lines.append(line)
            os.makedirs(os.path.join(ads, title), exist_ok=True)
        write(os.path.join(folder, "listings.dat"), lines)
        write_saved_ads(folder)
        write(os.path.join(folder, "srchhist.dat"), [saved_search(n) for n in range(10000)])
        write(os.path.join(folder, "custcat.dat"), [custom_category(n) for n in range(500)])
    elif kind == "saved-ads":
        write_saved_ads(folder)
    else:
        for n in range(1, 1001):
            os.makedirs(os.path.join(ads, listing(n)[1]), exist_ok=True)
        write_to_size(os.path.join(folder, "listings.dat"), lambda n: listing(n % 1000 + 1)[0],
                      100 * MB)
        write_to_size(os.path.join(folder, "sa.dat"), saved_ad, 100 * MB)
        write_to_size(os.path.join(folder, "srchhist.dat"), saved_search, 100 * MB)
        write_to_size(os.path.join(folder, "custcat.dat"), custom_category, 100 * MB)
        with open(sys.argv[3], "a", encoding="latin-1") as f:
            f.write("\n[Oversized]\nvalue=" + "v" * (100 * MB) + "\n")


if __name__ == "__main__":
    main()
