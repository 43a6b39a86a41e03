#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/, in each target's
input layout (see the comment at the top of fuzz/<target>.cpp). The messages and files are
those of the tests' own fixtures. Run it again after changing a layout; inputs the fuzzers
found are kept beside the seeds."""

import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = b"\xfe"


def w(text):
    """Wire text written readably: every "~" stands for the separator byte."""
    return text.encode("latin-1").replace(b"~", SEP)


def chunk(data):
    """A chunk as Input::chunk() reads it with no length shift: one length byte first."""
    assert len(data) < 256
    return bytes([len(data)]) + data


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for data in seeds:
        name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


# --- the server link -------------------------------------------------------------------
STATES = [0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16]
HIT = w("Red bike~Cat~Sub~Leaf~10~1~0~each~Desc~CITY~ST~Country~0~ann~05-MAR-04~10.0.0.7~12000~")


def server(state, flags, *arrivals, expected=None):
    data = bytes([STATES.index(state), flags])
    if expected is not None:
        data += bytes([expected])
    for arrival in arrivals:
        data += chunk(arrival)
    return data


write("server_receive", [
    server(3, 0, b"c" * 61 + SEP, SEP),
    server(3, 0, b"c" * 40, b"c" * 22 + SEP),
    server(4, 0, w("8~1~0~10.0.0.9~")),
    server(4, 1, w("8~1~0~10.0.0.1~")),
    server(4, 0, w("9~")),
    server(4, 0, w("7~bye~")),
    server(4, 0, w("a~b~c~d~e~")),
    server(6, 0, w("8~")),
    server(6, 0, w("9~")),
    server(6, 0, w("11~")),
    server(7, 0, w("7~x~")),
    server(9, 0, w("8~")),
    server(9, 0, w("9~")),
    server(11, 0, w("8~")),
    server(14, 0, w("9~")),
    server(8, 0, w("8~2~"), HIT, HIT),
    server(8, 0, w("8~1~") + HIT),
    server(8, 0, w("9~")),
    server(8, 0, w("8~0~")),
    server(8, 4, HIT[:30], HIT[30:], w("9~"), expected=3),
    server(15, 0, w("8~1~"), HIT),
    server(15, 0, w("7~gone~")),
    server(8, 0, w("8~99999999~")),
    server(7, 0) + bytes([0, 200]),  # a flood past the link's bound
    server(8, 0, w("8~1~")) + bytes([0, 100]) + chunk(HIT),
])

# --- the HTTP client's answers -----------------------------------------------------------
ANSWERS = [
    b"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello",
    b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nno length, to the close",
    b"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n",
    b"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    b"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
    b"HTTP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\n",
    b"HTTP/1.0 200",
    b"a bare body without a status line",
    b"Header: x\r\n\r\nbody after an empty line",
]
write("http_response", [bytes([3, 4, 9, 17]) + a for a in ANSWERS] + [bytes([0]) + a for a in ANSWERS])

# --- the start-up configuration ------------------------------------------------------------
CONFIG = (b"<Html><body>\r\n[CLIENT]\r\nip=81.2.3.4\r\nversion=0.1.0\r\nupgrade=Get it now\r\n"
          b"firewall=True\r\nbSvr=banners.test\r\nbPath=/b/\r\nbNum=12\r\n"
          b"categories=05-MAR-2024\r\n[SERVER]\r\nip=10.1.1.1\r\nport=9100\r\nidle=30\r\n"
          b"</body></html>\r\n")
write("startup_config", [
    chunk(b"01-JAN-2024") + CONFIG,
    chunk(b"2024-03-05") + CONFIG.replace(b"version=0.1.0", b"version=9.9"),
    chunk(b"3/5/24") + CONFIG.replace(b"idle=30", b"idle=99999"),
    chunk(b"") + b"0123456789ABC[CLIENT]\r\nfirewall=1\r\n</body></html>",
    chunk(b"05-mar-2024") + b"<Html><body>\r\n[CLIENT]\r\nip=1.2.3.4\r\nno end tag",
])

# --- reference files -----------------------------------------------------------------------
CATEGORIES = b"1,\"Vehicles\",0\r\n2,\"Cars, vans\",1\r\n3,\"The \"\"best\"\" caf\xe9\",1\r\n"
REGIONS = b"\"Ontario\",2,\"ON\"\r\n\"Texas\",1,\"TX\"\r\n"
COUNTRIES = b"\"United States\",1\r\n\"Canada\",2\r\n"
write("reference_files", [
    bytes([0]) + CATEGORIES,
    bytes([1]) + REGIONS,
    bytes([2]) + COUNTRIES,
    bytes([4]) + b"1,\"Good\",0\r\n6x,\"Bad\",0\r\n7,\"After\",0\r\n",
    bytes([5]) + b"\"A\",1,\"a\"\r\nx\r\n\"B\",1,\"b\"\r\n\"C\",y,\"c\"\r\n",
    bytes([2]) + b"\"Big\",99999\r\n",
])

# --- data-file lines -----------------------------------------------------------------------
LISTINGS = (b"\"Vehicles\",\"*Tandem\",\"\",\"Toronto\",\"Canada\",#2024-03-05#,\"Two seats\","
            b"#TRUE#,250,\"Private\",\"ON\",\"Bike\",#TRUE#,\"each\"\r\n"
            b"\"Home\",\"\",\"\",\"Toronto\",\"Canada\",#2024-03-05#,\"Brass\",#FALSE#,20,"
            b"\"Private\",\"ON\",\"Lamp\",#FALSE#,\"each\"\r\n"
            b"\"*Antiques\",\"*Seating\",\"*Oak\",\"Toronto\",\"Canada\",#2024-03-06 10:30:00#,"
            b"\"Oak, 1920s\",#FALSE#,1234.5,\"Commercial\",\"ON\",\"Red bike\",#TRUE#,\"pair\"\r\n"
            b"\"Home\",\"\",\"\",\"\",\"\",#2024-03-05#,\"Gone\",#FALSE#,5,\"Private\",\"\","
            b"\"Sofa\",#TRUE#,\"\"\r\n")
CUSTOM = (b"7,\"*Say \"\"hi\"\"\",0\r\n8,\"*Two  lines\",7\r\n9,\"*A,b\",8\r\n"
          b"1,\"*One\",0\r\n2,\"*Cut\r\nx,\"*Bad\",0\r\n99999999999,\"*Big\",0\r\n")
write("data_line", [LISTINGS, CUSTOM, CATEGORIES, REGIONS, b"-1.5,,#FALSE#,\"\"\n12e3,#2024-02-29 23:59:59#\n"])
write("own_listings", [
    bytes([0]) + LISTINGS,
    bytes([0]) + LISTINGS.replace(b",\"each\"\r\n", b"\r\n"),
    bytes([0]) + b"\"Home\",\"\",\"\",\"\",\"\",,\"x\",#FALSE#,5,\"Private\",\"\",\"..\",#TRUE#,\"\"\r\n",
    bytes([1]) + CUSTOM,
    bytes([1]) + b"1,\"*One\",0\r\n2,\"*Two\"\r\n\"x\",\"*Three\",0\r\n4,\"*Four\",#TRUE#\r\n"
                 b"5,\"\",0\r\n6,\"*Six\",0,9\r\n7.5,\"*Half\",0\r\n8,\"*Eight\",1\r\n",
])

# --- INI files and the registry hive -------------------------------------------------------
INI = b"; settings\r\n[Main]\r\nName = value \r\nempty=\r\njunk line\r\n\r\n[Other\r\nkey=1\r\n"
write("ini_file", [
    chunk(b"Main") + chunk(b"name") + chunk(b"new value") + INI,
    chunk(b"NEW") + chunk(b"key") + chunk(b"a\r\nb") + INI,
    chunk(b"other") + chunk(b"Key") + chunk(b"2") + INI,
    chunk(b"") + chunk(b"") + chunk(b"") + b"",
])
HIVE = (b"[HKEY_CURRENT_USER\\Software\\Example]\n\"name\"=dword:00000003\n"
        b"\"other\"=str:\"text\\x00\"\nunreadable line\n\n[HKEY_LOCAL_MACHINE\\Software]\n")
write("registry_hive", [
    bytes([4]) + chunk(b"Software\\Example") + chunk(b"name") + chunk(b"v") + HIVE,
    bytes([5]) + chunk(b"Software\\Example") + chunk(b"Name") + bytes([1, 2, 3]) + HIVE,
    bytes([2]) + chunk(b"\\Software\\") + chunk(b"x\"y") + chunk(b"\x00\xff") + HIVE,
    bytes([12]) + chunk(b"Software\\Example") + chunk(b"other") + chunk(b"") + HIVE,
])

# --- the peer sessions ---------------------------------------------------------------------


def arrival(data):
    return bytes([0]) + chunk(data)


FLUSH = bytes([3])
HANG_UP = bytes([6])


def header(length, count, name):
    return b"200" + str(length).zfill(9).encode() + str(count).zfill(4).encode() + name


download = [
    bytes([0]) + arrival(b"500") + arrival(b"206") + arrival(b"2020000000300")
    + arrival(header(5, 2, b"a.txt")) + arrival(b"hel") + FLUSH + arrival(b"lo") + FLUSH
    + arrival(header(0, 2, b"empty.txt")) + arrival(b"203"),
    bytes([0]) + arrival(b"500") + arrival(b"206") + arrival(b"2020000000300")
    + arrival(header(5, 3, b"../escape.txt")) + arrival(header(5, 3, b"run.exe"))
    + arrival(header(5, 3, b"sub/x")) + arrival(header(999999999, 3, b"big.bin")) + HANG_UP,
    bytes([0]) + arrival(b"501"),
    bytes([1]) + arrival(b"500") + arrival(b"206") + arrival(b"900") + arrival(b"901hi" + SEP)
    + arrival(b"906") + arrival(b"907") + bytes([5]) + chunk(b"hello") + arrival(b"903"),
    bytes([1]) + arrival(b"500") + arrival(b"206") + arrival(b"902No thanks"),
    bytes([2]) + arrival(b"500") + arrival(b"208") + HANG_UP,
    bytes([0]) + bytes([7, 4]) + arrival(b"500"),
    bytes([0]) + arrival(b"500") + bytes([0, 0, 3]),  # an over-long message
    bytes([0]) + arrival(b"500") + arrival(b"206") + arrival(b"2020000000300")
    + arrival(header(5000, 1, b"a.txt")) + bytes([0, 0, 2]) + FLUSH,  # past the file's length
]
write("download_session", download)

upload = [
    bytes([0x20]) + arrival(b"106alice") + arrival(b"111Lamp\\") + arrival(b"100Lamp\\")
    + arrival(b"105") + bytes([3, 0xff]) + arrival(b"102") + arrival(b"104") + arrival(b"105"),
    bytes([0x20]) + arrival(b"106bob") + arrival(b"111Red bike\\") + arrival(b"100Red bike\\")
    + arrival(b"105") + arrival(b"102"),
    bytes([0x20]) + arrival(b"106eve") + arrival(b"111Linked\\") + arrival(b"100Linked\\")
    + arrival(b"105"),
    bytes([0x20]) + arrival(b"106eve") + arrival(b"111..\\") + arrival(b"100..\\outside\\"),
    bytes([0]) + arrival(b"106bob") + arrival(b"800Lamp\\") + bytes([7 + (1 << 3)])
    + arrival(b"901hello" + SEP) + arrival(b"906") + bytes([7]) + chunk(b"hi") + arrival(b"903"),
    bytes([0]) + arrival(b"108"),
    bytes([2]) + arrival(b"108"),
    bytes([1]) + arrival(b"106bob"),
    bytes([0]) + arrival(b"106bob") + bytes([4]),
    bytes([0]) + arrival(b"106bob") + bytes([0, 0, 3]),
]
write("upload_session", upload)

# --- the command line ----------------------------------------------------------------------
write("command_line", [
    b"/systray",
    b"bazvin:SearchWin",
    b"bazvin:Search?user=someone&title=a%20bike",
    b"bazvin:Search?title=%00%0d%0a%fe&user=x&title=y",
    b"bazvin:ResetUpload",
    b"bazvin:Search?" + b"title=" + b"%41" * 300,
])

# --- the HTTP client's transfers over loopback -------------------------------------------
OK5 = b"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"
PROXY = b"HTTP/1.0 407 Proxy Authentication Required\r\nContent-Length: 4\r\n\r\nauth"
write("http_transfer", [
    bytes([0, 0]) + chunk(OK5),
    bytes([1, 0]) + chunk(OK5),
    bytes([0, 0]) + chunk(PROXY) + OK5,
    bytes([1, 0]) + chunk(PROXY) + PROXY,
    bytes([0, 0]) + chunk(PROXY) + PROXY,
    bytes([2, 0]) + chunk(b"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nshort"),
    bytes([0, 0]) + chunk(b"HTTP/1.0 404 Not Found\r\n\r\nmissing"),
    bytes([0, 0]) + chunk(ANSWERS[4]),
    bytes([1, 0]) + chunk(b"Header: x\r\n\r\nbare body"),
    bytes([0, 0]) + chunk(b"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"),
    bytes([0, 0]) + chunk(b"HTTP/1.0 200 OK\r\nContent-Len"),
])

# --- the buyer's saved ads, saved searches and pending search ------------------------------
SAVED_AD = (b"\"Red bike\",\"Fast, \"\"red\"\"\",\"alice\",\"250.00\",\"Vehicles\",\"Bikes\",\"\","
            b"\"Private\",\"Toronto\",\"ON\",\"Canada\",\"Yes\",\"3/5/2024\"\r\n")
SEARCH = (b"#2024-03-05 10:30:00#,\"a \"\"red\"\", fast bike\",\"bob\",\"Vehicles\",\"\",\"\","
          b"\"10.00\",\"100.00\",\"toronto, east\",\"ON\",\"Canada\",\"Private\",-1\r\n"
          b"#not a date#,\"x\"\r\n"
          b"\"no date\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",0\r\n")
PENDING = (b"\"T \"\"q\"\"\",#2004-05-06 07:08:09#,\"k\",\"u\",\"c1\",\"c2\",\"c3\","
           b"\"1\",\"2\",\"city\",\"state\",\"country\",\"Private\"\r\n")
write("saved_files", [
    bytes([0]) + SAVED_AD + b"\"cut\r\n" + SAVED_AD,
    bytes([1]) + SEARCH,
    bytes([2]) + PENDING,
    bytes([2]) + b"\"t\",,\"\",\"first\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n" + PENDING + b"\"cut off",
])

# --- the guarded path builder --------------------------------------------------------------
write("guarded_path", [
    bytes([0]) + b"alice\nRed bike\nindex.html",
    bytes([1]) + b"..\nx",
    bytes([2]) + b"Lamp",
    bytes([0]) + b"link\nsecret.txt",
    bytes([0]) + b" .. \n.\n/absolute",
    bytes([1]) + b"a\\b\nC:\\absolute\n\x00",
    bytes([2]) + b"Lamp/../../../etc",
])

# --- the program folder's lock file ----------------------------------------------------------
write("lock_file", [
    b"desk-1.example.org\n31337\n",
    b"desk-1\r\n31337",
    b"desk\x00evil\n31337\n",
    b"\n\n",
    b"desk-1\n" + b"9" * 20 + b"\n",
])
