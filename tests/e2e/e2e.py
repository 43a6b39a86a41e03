#!/usr/bin/python3
"""Two people meet on the local marketplace: a seller and a buyer, each with a real `bazvin`
client in a D-Bus session, program folder, XDG folders, X display and listening port of their
own, and one `bazvin-test-market`. Everything is done through the clients' windows (over the
accessibility bus, see atspi_agent.py) and their launch commands.

Pictures of the windows are written to the folder given by --screenshots (named in the log).
Every wait is bounded; a failed step prints the clients' logs and ends the run with status 1."""

import argparse
import contextlib
import filecmp
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# The windows and controls as a screen reader user finds them: by role and name (or the start
# of a name), a drop-down list by the label that names it, in the window of that name where
# names repeat.
MAIN = "Bazvin"
WELCOME = "Welcome to Bazvin"
# The Settings dialog, known by its Save button.
SETTINGS = dict(role="push button", name="Save", window="Settings")
WIZARD = "Creating"
WIZARD_WINDOW = dict(role="dialog", starts=WIZARD)
SIGN_UP_USER = dict(role="text", name="User name:", window=WELCOME)
SEARCH_BUTTON = dict(role="push button", name="Search", window=MAIN)
KEYWORDS = dict(role="text", name="Keyword(s)", window=MAIN)
CHAT_INPUT = dict(role="text", name="Message to send")
CHAT_TRANSCRIPT = dict(role="text", name="Chat transcript")
CATEGORY_TREE = dict(role="tree", name="Custom Categories")


def grid(name):
    """A grid of the main window, by the label above it."""
    return dict(role="table", name=name, window=MAIN)


def button(name, window=None):
    return dict(role="push button", name=name, window=window)


def log(text):
    print(f"[e2e {time.strftime('%H:%M:%S')}] {text}", flush=True)


class StepFailed(Exception):
    pass


def free_listen_port():
    """A port the Settings dialog takes (12000 to 13000) that nothing listens on now."""
    first = 12000 + random.randrange(1000)
    for port in list(range(first, 13001)) + list(range(12000, first)):
        with socket.socket() as s:
            try:
                s.bind(("0.0.0.0", port))
                return port
            except OSError:
                continue
    raise StepFailed("no free port between 12000 and 13000")


def wait_until(what, predicate, timeout, interval=0.3):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise StepFailed(f"{what}: not within {timeout} s")
        time.sleep(interval)


class Market:
    def __init__(self, program, users, scratch):
        self.program, self.users = program, users
        self.log_path = os.path.join(scratch, "market.log")
        self.port = 0
        self.web_port = 0
        self.proc = None

    def start(self, port=0, web_port=0, listings=()):
        args = [self.program, "--port", str(port), "--web-port", str(web_port)]
        for user in self.users:
            args += ["--user", user]
        for listing in listings:
            args += ["--listing", "|".join(listing)]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=open(self.log_path, "a"), text=True)
        ports = {}
        deadline = time.monotonic() + 15
        while len(ports) < 2 and time.monotonic() < deadline:
            line = self.proc.stdout.readline()
            if not line:
                break
            m = re.match(r"(market|web) port (\d+)", line)
            if m:
                ports[m.group(1)] = int(m.group(2))
        if len(ports) < 2:
            raise StepFailed("the local marketplace did not announce its ports")
        self.port, self.web_port = ports["market"], ports["web"]
        log(f"marketplace on 127.0.0.1:{self.port}, web port {self.web_port}")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class HostileSeller(threading.Thread):
    """A seller's machine that speaks the peer protocol only to push file names that point
    outside the buyer's listing folder, after one file that announces fewer bytes than it
    sends. Answers leave apart from each other, each as one arrival on the buyer's side."""

    def __init__(self, escape):
        super().__init__(daemon=True)
        self.names = [b"..\\escape.txt", b"../escape.txt", escape.encode(), b"a\0b.txt", b"..", b".bashrc"]
        self.server = socket.create_server(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        self.connections = 0

    @staticmethod
    def header(length, count, name):
        return b"200" + str(length).rjust(9, "0").encode() + str(count).rjust(4, "0").encode() + name

    def answers(self, arrival, sent):
        if arrival.startswith(b"106"):
            return [b"206"]
        if arrival.startswith(b"111"):
            return [b"2020000000010"]
        if arrival.startswith(b"100"):
            return [self.header(5, len(self.names) + 2, b"short.txt")]
        if arrival.startswith(b"105"):
            return [b"x" * 40]
        if arrival.startswith(b"102") or arrival.startswith(b"104"):
            if sent[0] < len(self.names):
                sent[0] += 1
                return [self.header(4, len(self.names) + 2, self.names[sent[0] - 1])]
            return [b"203"]
        return []

    def run(self):
        while True:
            try:
                peer, _ = self.server.accept()
            except OSError:
                return
            self.connections += 1
            sent = [0]
            with peer:
                peer.settimeout(30)
                try:
                    peer.sendall(b"500")
                    while True:
                        arrival = peer.recv(65536)
                        if not arrival:
                            break
                        for answer in self.answers(arrival, sent):
                            time.sleep(0.05)
                            peer.sendall(answer)
                except OSError:
                    pass

    def close(self):
        self.server.close()


class Throttle(threading.Thread):
    """Makes a busy machine of a process: stopped most of the time, let run now and then."""

    def __init__(self, find_pids):
        super().__init__(daemon=True)
        self.find_pids, self.pids, self.running = find_pids, [], True

    def run(self):
        while self.running:
            # Looking for the process is done while the processes already found are stopped,
            # so that they only run in the short gaps; until one is there, it is looked for
            # at once again, so that it is held back before it has sent much.
            self.signal(signal.SIGSTOP)
            self.pids = sorted(set(self.pids) | set(self.find_pids()))
            if not self.pids:
                time.sleep(0.001)
                continue
            self.signal(signal.SIGSTOP)
            time.sleep(0.15)
            self.signal(signal.SIGCONT)
            time.sleep(0.005)
        self.signal(signal.SIGCONT)

    def signal(self, number):
        for pid in self.pids:
            try:
                os.kill(pid, number)
            except OSError:
                pass

    def stop(self):
        self.running = False
        self.join()


class Client:
    """One person's machine: folders, display, session bus, the client and its driver."""

    def __init__(self, name, password, args, market, scratch, run=""):
        self.name, self.password, self.args, self.market = name, password, args, market
        self.run = run  # names this run's pictures apart from another run's
        self.root = os.path.join(scratch, name)
        self.dirs = {k: os.path.join(self.root, k) for k in ("data", "config", "cache", "state", "runtime", "home", "opened")}
        for d in self.dirs.values():
            os.makedirs(d, exist_ok=True)
        os.chmod(self.dirs["runtime"], 0o700)
        self.listen_port = free_listen_port()
        self.agent = None
        self.runs = 0
        self.shots = args.screenshots

    def desktop_bin(self):
        folder = os.path.join(self.root, "bin")
        if not os.path.exists(folder):
            os.makedirs(folder)
            os.symlink(os.path.join(HERE, "record_open.sh"), os.path.join(folder, "xdg-open"))
        return folder

    @property
    def home(self):
        return self.dirs["home"]

    def env(self):
        env = dict(os.environ)
        for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "WAYLAND_DISPLAY"):
            env.pop(key, None)
        env.update(
            XDG_DATA_HOME=self.dirs["data"], XDG_CONFIG_HOME=self.dirs["config"],
            XDG_CACHE_HOME=self.dirs["cache"], XDG_STATE_HOME=self.dirs["state"],
            XDG_RUNTIME_DIR=self.dirs["runtime"], BAZVIN_HOME=self.home, HOME=self.root,
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
            NO_AT_BRIDGE="0", BAZVIN_WEB_HOST="127.0.0.1", BAZVIN_WEB_PORT=str(self.market.web_port),
            # What the client hands to the desktop to open (viewing pages) is written down by
            # a stand-in xdg-open instead of starting a browser.
            PATH=f"{self.desktop_bin()}:{os.environ.get('PATH', '/usr/bin:/bin')}",
            E2E_OPENED=self.dirs["opened"])
        return env

    def sign_up(self, max_file_mb=None):
        """A new user's first start: the welcome window comes up because there is no account.
        It is closed once, the listening port is set in Settings (no two clients of this
        machine may share one), then Go Online brings the welcome window back and the user
        signs up with the marketplace and declines the tour."""
        self.start()
        self.do("wait", **SIGN_UP_USER, timeout=60)
        self.shot("welcome-signup")
        self.do("press", **button("Cancel", WELCOME))
        wait_until("the welcome window closes", lambda: not self.do("exists", **SIGN_UP_USER)["found"], 20)
        if "Working Online" in self.statuses():
            raise StepFailed(f"{self.name}: online without an account")

        self.do("menu", name="Settings")
        self.do("wait", **SETTINGS, timeout=20)
        self.do("click", name="Traffic", role="page tab", window="Settings")
        self.do("settext", role="text", starts="IP Port that Bazvin uses", window="Settings",
                text=str(self.listen_port))
        if max_file_mb:
            self.do("settext", role="text", starts="Do not download files that are larger", window="Settings",
                    text=str(max_file_mb))
        self.shot("settings-traffic")
        self.do("press", **SETTINGS)
        wait_until("the Settings dialog closes", lambda: not self.do("exists", **SETTINGS)["found"], 20)

        self.do("menu", name="Go Online")
        self.do("wait", **SIGN_UP_USER, timeout=30)
        for role, box, text in (("text", "User name:", self.name), ("password text", "Password:", self.password),
                                ("password text", "Confirm password:", self.password),
                                ("text", "E-mail address:", f"{self.name}@example.org")):
            self.do("settext", role=role, name=box, window=WELCOME, text=text)
        self.do("press", **button("Sign Up", WELCOME))
        self.do("wait", **button("No, Thanks", WELCOME), timeout=40)
        self.shot("welcome-tour-offer")
        self.do("press", **button("No, Thanks", WELCOME))

    def start(self):
        self.runs += 1
        self.client_log = os.path.join(self.root, f"bazvin-{self.runs}.log")
        reply_pipe = os.path.join(self.root, f"replies-{self.runs}")
        os.mkfifo(reply_pipe)
        session_log = open(os.path.join(self.root, "session.log"), "a")
        self.agent = subprocess.Popen(
            # The session on a test desktop of its own (X server, window manager), as the
            # desktop tests run.
            ["dbus-run-session", "--", self.args.desktop, "--no-tray", "--",
             "bash", os.path.join(HERE, "client_session.sh"),
             self.args.bazvin, self.args.dl, self.args.ul, self.client_log, os.path.join(self.root, "bazvin.pid"),
             os.path.join(HERE, "atspi_agent.py"), reply_pipe],
            stdin=subprocess.PIPE, stdout=session_log, stderr=session_log, text=True, env=self.env())
        self.replies = open(reply_pipe)  # waits until the driver opens its end
        self.do("wait", **SEARCH_BUTTON, timeout=90)
        log(f"{self.name}: main window shown")

    def pid(self):
        try:
            return int(open(os.path.join(self.root, "bazvin.pid")).read().strip())
        except (OSError, ValueError):
            return 0

    def alive(self):
        pid = self.pid()
        if not pid:
            return False
        try:
            os.kill(pid, 0)
        except OSError:
            return False
        try:
            return open(f"/proc/{pid}/stat").read().split()[2] != "Z"
        except OSError:
            return False

    def do(self, op, **kw):
        if self.agent is None or self.agent.poll() is not None:
            raise StepFailed(f"{self.name}: the driver is not running")
        self.agent.stdin.write(json.dumps({"op": op, **kw}) + "\n")
        self.agent.stdin.flush()
        line = self.replies.readline()
        if not line:
            raise StepFailed(f"{self.name}: the driver ended during {op} {kw}")
        try:
            reply = json.loads(line)
        except ValueError:
            raise StepFailed(f"{self.name}: the driver answered {line!r}")
        if not reply.get("ok"):
            raise StepFailed(f"{self.name}: {op} {kw}: {reply.get('error')}")
        return reply

    def try_do(self, op, **kw):
        try:
            return self.do(op, **kw)
        except StepFailed:
            return None

    def shot(self, label):
        label = re.sub(r"[^a-z0-9-]+", "", label.lower())
        path = os.path.join(self.shots, f"{self.run}{self.name}-{label}.png")
        self.do("screenshot", path=path)
        log(f"picture {path}")
        return path

    def statuses(self):
        # The status bar's panels (labels) and the online lamp, a button named by its state.
        return " | ".join(self.do("texts", roles=["label", "image", "push button"])["texts"])

    def launch(self, command):
        """A second start with a launch command, handed to the running instance."""
        return self.do("run", argv=[self.args.bazvin, command], timeout=30)["rc"]

    def exit(self, shoot=False):
        """File > Exit, answering the client's questions (hide my ads: OK; autostart: Don't)."""
        self.do("menu", name="Exit")
        deadline = time.monotonic() + 40
        answered = set()
        while self.alive() and time.monotonic() < deadline:
            for button in ("OK", "Don't Autostart"):
                if self.try_do("exists", name=button, role="push button") == {"ok": True, "found": True}:
                    if shoot and button not in answered:
                        self.shot(f"exit-{button.split()[0].lower()}")
                    answered.add(button)
                    self.try_do("press", name=button, role="push button", timeout=2)
            time.sleep(0.5)
        if self.alive():
            raise StepFailed(f"{self.name}: the client did not end after Exit")
        self.stop_session()

    def stop_session(self):
        if self.agent and self.agent.poll() is None:
            try:
                self.agent.stdin.write(json.dumps({"op": "quit"}) + "\n")
                self.agent.stdin.flush()
                self.agent.wait(20)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.agent.kill()
                self.agent.wait()
        self.agent = None

    def processes(self, *programs):
        """The processes of this client's machine running the given programs (by default the
        client and its component programs). Only those of such a name are looked at closer:
        the bus hands the session's environment to what it starts, so the program folder in
        it tells this client's apart."""
        programs = programs or ("bazvin", "BazvinDL", "BazvinUL")
        found = []
        marker = f"BAZVIN_HOME={self.home}".encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/comm") as name:
                    if name.read().strip() not in programs:
                        continue
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    def kill(self):
        pid = self.pid()
        if pid and self.alive():
            os.kill(pid, signal.SIGKILL)

    def shutdown(self):
        self.kill()
        self.stop_session()

    def dump_logs(self):
        for name in sorted(os.listdir(self.root)):
            if name.endswith(".log"):
                path = os.path.join(self.root, name)
                print(f"----- {self.name}/{name} (last 40 lines)")
                print("".join(open(path, errors="replace").readlines()[-40:]))


@contextlib.contextmanager
def meeting(market, clients, cleanup=lambda: None):
    """Runs a scenario's steps; on a failure pictures of the clients' screens are taken and
    their logs printed. Clients, marketplace and whatever else the run started end always."""
    failed = True
    try:
        yield
        failed = False
    except StepFailed:
        for c in clients:
            try:
                c.shot("failure")
            except Exception:
                pass
        raise
    finally:
        cleanup()
        for c in clients:
            c.shutdown()
        market.stop()
        if failed:
            for c in clients:
                c.dump_logs()
            print("".join(open(market.log_path, errors="replace").readlines()[-20:]))


def wait_online(client, timeout=60):
    wait_until(f"{client.name} online", lambda: "Working Online" in client.statuses(), timeout, 1)
    log(f"{client.name}: Working Online")


def show_tab(client, caption):
    """Window > Search, Saved, Sell or Traffic."""
    client.do("menu", name=caption)
    time.sleep(0.5)


def answer_box(client, button="OK", timeout=3):
    """Presses a message box's button when one is up; True when one was."""
    if client.do("exists", name=button, role="push button")["found"]:
        client.do("press", name=button, role="push button", timeout=timeout)
        time.sleep(0.5)
        return True
    return False


def choose(client, label, entry, window):
    """Opens the drop-down list that `label` names with a click and picks the entry by typing
    its start."""
    client.do("click", role="combo box", label=label, window=window)
    time.sleep(0.8)
    client.do("typekeys", text=entry)
    client.do("key", keys=["Return"])
    time.sleep(0.5)


def pick_file(client, button, path):
    """Presses the button that asks for a file and types its path into the file dialog."""
    client.do("press", role="push button", name=button, window=WIZARD)
    client.do("wait", name="Files of type:", timeout=20)  # the dialog's file name box has the focus
    time.sleep(0.5)
    client.do("typekeys", text=path)
    client.do("key", keys=["Return"])
    wait_until("the file dialog closes", lambda: not client.do("exists", name="Files of type:")["found"], 20)


def next_step(client, shown):
    """The wizard's Next, then the control the next step shows; a message box is a failure."""
    client.do("press", role="push button", name="Next ->", window=WIZARD)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if client.do("exists", **shown, window=WIZARD)["found"]:
            return
        if client.do("exists", name="OK", role="push button")["found"]:
            texts = client.do("texts", roles=["label"])["texts"]
            raise StepFailed(f"{client.name}: the wizard said {texts}")
        time.sleep(0.3)
    raise StepFailed(f"{client.name}: the wizard's step with {shown} did not come")


def place_ad(seller, ad):
    """Tools > New Ad, the wizard's eight steps, Finish."""
    show_tab(seller, "Sell")
    seller.do("menu", name="New Ad")
    seller.do("wait", **WIZARD_WINDOW, timeout=20)
    seller.shot("wizard-user")
    title = dict(role="text", name="Title:")
    next_step(seller, title)
    seller.do("settext", **title, window=WIZARD, text=ad["title"])
    seller.do("settext", role="text", starts="Short Description", window=WIZARD, text=ad["short"])
    choose(seller, "Category 1", ad["category"], WIZARD)
    seller.do("settext", role="text", name="Price", window=WIZARD, text=ad["price"])
    seller.shot("wizard-listing")
    description = dict(role="text", name="Description")
    next_step(seller, description)
    seller.do("settext", **description, window=WIZARD, text=ad["description"])
    next_step(seller, dict(role="check box", name="Include text below in the ad."))
    add_picture = "Add Picture From My Computer"
    next_step(seller, dict(role="push button", name=add_picture))
    pick_file(seller, add_picture, ad["picture"])
    seller.shot("wizard-pictures")
    next_step(seller, dict(role="text", name="Link Name:"))
    next_step(seller, dict(role="text", name="File Name:"))
    for attachment in ad["attachments"]:
        pick_file(seller, "Add", attachment)
    seller.shot("wizard-attachments")
    next_step(seller, dict(role="list", name="Choose a template from the list below."))
    seller.shot("wizard-template")
    seller.do("press", role="push button", name="Finish", window=WIZARD)
    wait_until("the wizard closes", lambda: not seller.do("exists", **WIZARD_WINDOW)["found"], 30)


def grid_titles(client, name):
    """The first column of a grid's rows (its header row is the table's column header)."""
    rows = client.do("rows", **grid(name))["rows"] or []
    return [row[0].strip() for row in rows if row and row[0].strip()]


def grid_rows(client, name):
    """The rows of a grid that hold any text."""
    return [row for row in client.do("rows", **grid(name))["rows"] or [] if any(cell.strip() for cell in row)]


def data_files(client):
    """The client's data files in its program folder, by name, with their bytes."""
    names = ("listings.dat", "custcat.dat", "sa.dat", "srchhist.dat")
    return {name: open(os.path.join(client.home, name), "rb").read()
            for name in names if os.path.exists(os.path.join(client.home, name))}


def identical(expected, folder):
    try:
        same_files(expected, folder)
        return True
    except StepFailed:
        return False


def same_files(expected, folder):
    for path in expected:
        copy = os.path.join(folder, os.path.basename(path))
        if not os.path.isfile(copy) or not filecmp.cmp(path, copy, shallow=False):
            raise StepFailed(f"{copy} is not a byte-identical copy of {path}")


def search(buyer, keywords):
    """The Search tab's criteria and its Search button; the titles found."""
    show_tab(buyer, "Search")
    buyer.do("settext", **KEYWORDS, text=keywords)
    before = buyer.statuses()
    buyer.do("press", **SEARCH_BUTTON)
    time.sleep(3)
    titles = grid_titles(buyer, "Search Results")
    log(f"{buyer.name}: search for {keywords!r} found {titles}")
    return titles


def find_file(root, name):
    for folder, _, files in os.walk(root):
        if name in files:
            return os.path.join(folder, name)
    return None


def popup_command(client, name, item, position):
    """Right-clicks a grid's first row and picks the pop-up menu's item with the keys (the
    pop-up's items are not on the accessibility bus while it runs): Down `position` times."""
    client.do("cell_click", **grid(name), row=0, column=0)
    client.do("cell_click", **grid(name), row=0, column=0, button=3)
    time.sleep(1)
    client.shot(f"popup-{name}")
    client.do("key", keys=["Down"] * position + ["Return"])
    log(f"{client.name}: {item} from the pop-up menu of {name}")
    time.sleep(0.5)


def transcript(client):
    return client.do("text", **CHAT_TRANSCRIPT)["text"]


def say(client, line):
    """Types a line into the chat window's input box in place of its prompt (a click into a
    window that is not active is what gives it the keys here) and sends it with Enter."""
    client.do("type", **CHAT_INPUT, text=line)
    client.do("key", keys=["Return"])


def windows_tour(client):
    """Pictures of the windows the run has not passed through: the Settings dialog's four
    pages, the custom category editor, the Sell tab's editor, the quick tour and the firewall
    test."""
    client.do("menu", name="Settings")
    client.do("wait", **SETTINGS, timeout=20)
    for tab in ("User Information", "Automation", "Chat", "Traffic"):
        client.do("click", name=tab, role="page tab", window="Settings")
        time.sleep(0.5)
        client.shot(f"settings-{tab}")
    client.do("press", **button("Cancel", "Settings"))
    wait_until("the Settings dialog closes", lambda: not client.do("exists", **SETTINGS)["found"], 20)

    client.do("menu", name="Custom Categories")
    client.do("wait", **CATEGORY_TREE, timeout=20)
    client.shot("custom-categories")
    client.do("press", **button("Cancel", "Custom Categories"))
    wait_until("the category editor closes", lambda: not client.do("exists", **CATEGORY_TREE)["found"], 20)

    show_tab(client, "Sell")
    client.do("cell_click", **grid("Inactive"), row=0, column=0)
    client.do("press", **button("Edit Listings", MAIN))
    time.sleep(1)
    client.shot("sell-editor")

    back = button("< Back", WELCOME)
    client.do("menu", name="Quick Tour of Bazvin")
    client.do("wait", **back, timeout=20)
    client.shot("quick-tour")
    for _ in range(30):
        if not client.do("exists", **back)["found"]:
            break
        # The last step's button reads "Finish".
        last = not client.do("exists", **button("Next >", WELCOME))["found"]
        client.do("press", **button("Finish" if last else "Next >", WELCOME))
        time.sleep(0.3)
    wait_until("the quick tour ends", lambda: not client.do("exists", **back)["found"], 20)

    close = button("Close", WELCOME)
    client.do("menu", name="Firewall Test")
    client.do("wait", **close, timeout=20)
    client.shot("firewall-test")
    client.do("press", **close)
    wait_until("the firewall test closes", lambda: not client.do("exists", **close)["found"], 20)



def scenario(args, scratch):
    market = Market(args.market, [], scratch)
    seller = Client("seller", "sellerpw1", args, market, scratch)
    buyer = Client("buyer", "buyerpw1", args, market, scratch)
    clients = [seller, buyer]
    with meeting(market, clients):
        market.start()
        log("both sign up through the welcome window")
        for c in clients:
            c.sign_up()
            wait_online(c)
        if args.stop_after == "signup":
            return

        log("every tab of the main window")
        for caption in ("Search", "Saved", "Sell", "Traffic"):
            show_tab(seller, caption)
            seller.shot(f"tab-{caption.lower()}")
        show_tab(seller, "Search")

        log("the seller places an ad with a picture and an attachment through the wizard")
        files = os.path.join(scratch, "files")
        os.makedirs(files)
        picture = os.path.join(files, "bike.jpg")
        subprocess.run(["convert", "-size", "120x80", "gradient:red-blue", picture], check=True)
        attachment = os.path.join(files, "manual.txt")
        with open(attachment, "wb") as f:
            f.write(b"Owner's manual\r\n" + bytes(range(256)) * 40)
        ad = {"title": "Red-bicycle", "short": "A red bicycle hardly used", "price": "120", "category": "Vehicles",
              "description": "Frame 56 cm, new tyres.", "picture": picture, "attachments": [attachment]}
        place_ad(seller, ad)
        show_tab(seller, "Sell")
        seller.shot("sell-with-ad")
        ad_folder = os.path.join(seller.home, "user", "my_ads", ad["title"])
        same_files([picture, attachment], ad_folder)
        if grid_titles(seller, "Active") != [ad["title"]]:
            raise StepFailed(f"the seller's active ads are {grid_titles(seller, 'listActiveAds')}")

        log("the buyer searches, fetches the ad from the seller and views it")
        found = wait_until("the buyer's search finds the ad",
                           lambda: ad["title"] in search(buyer, "bicycle") and True, 60, 1)
        buyer.shot("search-results")
        buyer.do("cell_click", **grid("Search Results"), row=0, column=0, repeat=2)
        fetched = os.path.join(buyer.home, "download", seller.name, ad["title"])
        seller_files = [os.path.join(ad_folder, name) for name in sorted(os.listdir(ad_folder))]
        wait_until("the ad's files reach the buyer byte-identical", lambda: identical(seller_files, fetched), 60, 1)
        opened = os.path.join(buyer.dirs["opened"], "opened.txt")
        wait_until("the viewing page is opened", lambda: os.path.exists(opened), 30)
        page = open(opened).read().split()[0]
        log(f"buyer: the browser was asked to open {page}")
        frame = f"download/{seller.name}/{ad['title']}/index.html"
        if frame not in open(page.removeprefix("file://"), errors="replace").read():
            raise StepFailed(f"the viewing page {page} does not frame {frame}")
        buyer.shot("search-fetched")
        show_tab(buyer, "Traffic")
        buyer.shot("traffic")
        show_tab(seller, "Traffic")
        seller.shot("traffic")

        log("the buyer saves the ad")
        show_tab(buyer, "Search")
        buyer.do("cell_click", **grid("Current Ads"), row=0, column=0)
        buyer.do("press", **button("Save Ad", MAIN))
        wait_until("the ad is in saved/", lambda: find_file(os.path.join(buyer.home, "saved"), "manual.txt"), 30)
        show_tab(buyer, "Search")
        buyer.do("press", **button("Save Search", MAIN))
        show_tab(buyer, "Saved")
        wait_until("the Saved tab lists the ad", lambda: ad["title"] in grid_titles(buyer, "Saved Ads"), 20)
        wait_until("the Saved tab lists the search", lambda: grid_rows(buyer, "Saved Searches"), 20)
        buyer.shot("saved")

        log("the buyer asks to chat, the seller accepts, lines go both ways")
        show_tab(buyer, "Search")
        popup_command(buyer, "Search Results", "Chat with user", 3)
        seller.do("wait", name="Yes", role="push button", timeout=30)
        seller.shot("chat-question")
        seller.do("press", name="Yes", role="push button")
        hello, answer = "Is the bicycle still for sale?", "Yes it is, come and see it."
        wait_until("the buyer's chat window", lambda: buyer.do("exists", **CHAT_INPUT)["found"], 30)
        time.sleep(1)
        say(buyer, hello)
        wait_until("the seller reads the buyer's line", lambda: f"{buyer.name} > {hello}" in transcript(seller), 30)
        say(seller, answer)
        wait_until("the buyer reads the seller's line", lambda: f"{seller.name} > {answer}" in transcript(buyer), 30)
        buyer.shot("chat")
        seller.shot("chat")

        log("the seller makes the ad inactive; the buyer's next search does not find it")
        show_tab(seller, "Sell")
        popup_command(seller, "Active", "Make Inactive", 1)
        wait_until("the ad moves to the inactive grid",
                   lambda: ad["title"] in grid_titles(seller, "Inactive"), 20)
        seller.shot("sell-inactive")
        wait_until("the buyer's search no longer finds the ad",
                   lambda: ad["title"] not in search(buyer, "bicycle"), 60, 1)

        log("both leave through File > Exit")
        for c in clients:
            c.exit(shoot=c is seller)
        saved = {c.name: data_files(c) for c in clients}
        if "listings.dat" not in saved[seller.name] or \
                not {"sa.dat", "srchhist.dat"} <= set(saved[buyer.name]):
            raise StepFailed(f"data files after exit: {({k: sorted(v) for k, v in saved.items()})}")
        log("the data files reload at the next start")
        for c in clients:
            c.start()
            wait_online(c)
        show_tab(seller, "Sell")
        if grid_titles(seller, "Inactive") != [ad["title"]] or grid_titles(seller, "Active"):
            raise StepFailed(f"after the restart the seller's inactive ads are {grid_titles(seller, 'listInactiveAds')}")
        same_files([picture, attachment], ad_folder)
        show_tab(buyer, "Saved")
        if ad["title"] not in grid_titles(buyer, "Saved Ads"):
            raise StepFailed(f"after the restart the buyer's saved ads are {grid_titles(buyer, 'listSavedAds')}")
        searches = grid_rows(buyer, "Saved Searches")
        if not searches:
            raise StepFailed("after the restart the buyer's saved searches are gone")
        log("pictures of the remaining windows")
        windows_tour(seller)
        for c in clients:
            c.exit()
        # Everything read at the start was whole: written back unchanged at the next exit.
        for c in clients:
            again = data_files(c)
            changed = sorted(name for name in set(saved[c.name]) | set(again) if saved[c.name].get(name) != again.get(name))
            if changed:
                raise StepFailed(f"{c.name}: {changed} differ after a start and an exit")
        log("every data file came back whole and was written back unchanged")


def downloads_row(client, title):
    """The Traffic tab's row of the newest download of a title, as its cells' texts."""
    rows = [row for row in client.do("rows", **grid("Download"))["rows"] or [] if len(row) > 3 and row[1].strip() == title]
    return rows[-1] if rows else None


def partly_there(folder, expected):
    """True while the transfer is in the middle: one of the files has arrived in part."""
    for path in expected:
        copy = os.path.join(folder, os.path.basename(path))
        if os.path.isfile(copy) and 0 < os.path.getsize(copy) < os.path.getsize(path):
            return True
    return False


def tree(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, dirs, files in os.walk(root) for name in dirs + files)


def faults(args, scratch):
    """The same two people, with what goes wrong between machines: the seller's machine dies in
    the middle of a transfer, the marketplace goes away and comes back, and a hostile seller
    offers file names that point outside the buyer's folder."""
    market = Market(args.market, [], scratch)
    seller = Client("seller", "sellerpw1", args, market, scratch, run="faults-")
    buyer = Client("buyer", "buyerpw1", args, market, scratch, run="faults-")
    clients = [seller, buyer]
    escape = os.path.join(tempfile.gettempdir(), f"bazvin-e2e-escape-{os.getpid()}.txt")
    mallory = HostileSeller(escape)
    mallory.start()
    with meeting(market, clients, mallory.close):
        market.start()
        seller.sign_up()
        wait_online(seller)
        buyer.sign_up(max_file_mb=100)  # the seller's attachment is larger than the 2 MB default
        wait_online(buyer)

        log("the seller places an ad with a large attachment")
        files = os.path.join(scratch, "files")
        os.makedirs(files)
        picture = os.path.join(files, "bike.jpg")
        subprocess.run(["convert", "-size", "120x80", "gradient:red-blue", picture], check=True)
        attachments = [os.path.join(files, "service-log.bin")]
        with open(attachments[0], "wb") as f:
            f.write(os.urandom(40 * 1024 * 1024))
        ad = {"title": "Red-bicycle", "short": "A red bicycle hardly used", "price": "120", "category": "Vehicles",
              "description": "Frame 56 cm, new tyres.", "picture": picture, "attachments": attachments}
        place_ad(seller, ad)
        ad_folder = os.path.join(seller.home, "user", "my_ads", ad["title"])
        seller_files = [os.path.join(ad_folder, name) for name in sorted(os.listdir(ad_folder))]

        log("the seller's machine dies in the middle of the buyer's transfer")
        wait_until("the buyer's search finds the ad", lambda: ad["title"] in search(buyer, "bicycle"), 60, 1)
        fetched = os.path.join(buyer.home, "download", seller.name, ad["title"])
        # A busy seller, so that the transfer takes a while: its upload program (started by
        # its session bus when the buyer connects) runs only now and then.
        throttle = Throttle(lambda: seller.processes("BazvinUL"))
        throttle.start()
        try:
            buyer.do("cell_click", **grid("Search Results"), row=0, column=0, repeat=2)
            wait_until("a file of the ad has arrived in part", lambda: partly_there(fetched, attachments), 60, 0.02)
            log(f"the seller's upload program was held back: {throttle.pids}")
            for pid in seller.processes():
                os.kill(pid, signal.SIGKILL)
        finally:
            throttle.stop()
        log("seller: the client and its component programs killed")
        show_tab(buyer, "Traffic")
        row = wait_until("the buyer's row ends", lambda: (r := downloads_row(buyer, ad["title"])) and "Remotely Cancelled." in r and r, 30, 1)
        log(f"buyer: the download's row reads {row}")
        buyer.shot("traffic-seller-gone")
        if identical(seller_files, fetched):
            raise StepFailed("the ad arrived whole although its seller died in the middle")
        seller.stop_session()

        log("the seller starts again; the buyer's second try fetches the whole ad")
        seller.start()
        wait_online(seller)
        show_tab(buyer, "Search")
        buyer.do("cell_click", **grid("Search Results"), row=0, column=0, repeat=2)
        wait_until("the ad's files reach the buyer byte-identical", lambda: identical(seller_files, fetched), 180, 1)
        show_tab(buyer, "Traffic")
        row = wait_until("the second try's row", lambda: (r := downloads_row(buyer, ad["title"])) and "Completed." in r and r, 30, 1)
        log(f"buyer: the second download's row reads {row}")
        buyer.shot("traffic-retry-completed")

        log("the marketplace stops: the next search of each offers to retry, Cancel goes offline")
        market.stop()
        for c in clients:
            show_tab(c, "Search")
            c.do("settext", **KEYWORDS, text="bicycle")
            c.do("press", **SEARCH_BUTTON)
            c.do("wait", name="Retry", role="push button", timeout=40)
            texts = " ".join(c.do("texts", roles=["label"])["texts"])
            if "Unable to connect to the server." not in texts:
                raise StepFailed(f"{c.name}: the retry box says {texts!r}")
            c.shot("market-gone")
            c.do("press", name="Cancel", role="push button")
            wait_until(f"{c.name} offline", lambda: "Working Offline" in c.statuses(), 30, 1)
            log(f"{c.name}: Working Offline")
            c.shot("offline")

        log("the marketplace comes back, with a hostile seller's ad; both go online again")
        market.users = [f"{c.name}:{c.password}" for c in clients]
        hostile_ad = ["Free-bicycle", "Sports", "Bikes", "Road", "1", "1", "0", "each", "Take it away", "TORONTO",
                      "ON", "Canada", "", "mallory", "", "05MAR2026", "127.0.0.1", str(mallory.port)]
        market.start(market.port, market.web_port, listings=[hostile_ad])
        for c in clients:
            c.do("menu", name="Go Online")
            wait_online(c)
        titles = wait_until("the seller's ad is announced again",
                            lambda: (t := search(buyer, "bicycle")) and ad["title"] in t and t, 60, 1)
        buyer.shot("search-after-market-restart")

        log("the buyer fetches the hostile seller's ad: nothing lands outside its folder")
        before = [name for name in tree(buyer.home) if not name.startswith("download")]
        buyer.do("cell_click", **grid("Search Results"), row=titles.index("Free-bicycle"), column=0, repeat=2)
        show_tab(buyer, "Traffic")
        row = wait_until("the hostile download ends",
                         lambda: (r := downloads_row(buyer, "Free-bicycle")) and "Completed." in r and r, 60, 1)
        log(f"buyer: the hostile download's row reads {row}")
        buyer.shot("traffic-hostile")
        if "(Skipped: 6)" not in " ".join(row):
            raise StepFailed(f"the hostile names were not all skipped: {row}")
        mallory_folder = os.path.join(buyer.home, "download", "mallory")
        if tree(mallory_folder) != ["Free-bicycle", os.path.join("Free-bicycle", "short.txt")]:
            raise StepFailed(f"the hostile seller's folder holds {tree(mallory_folder)}")
        if open(os.path.join(mallory_folder, "Free-bicycle", "short.txt"), "rb").read() != b"xxxxx":
            raise StepFailed("short.txt holds more than its header announced")
        after = [name for name in tree(buyer.home) if not name.startswith("download")]
        strays = [name for name in set(after) - set(before) if "escape" in name or name.endswith(".bashrc")]
        if strays or os.path.exists(escape) or find_file(buyer.root, "escape.txt"):
            raise StepFailed(f"a hostile name escaped: {strays}")

        for c in clients:
            c.exit()


def main():
    parser = argparse.ArgumentParser()
    for option in ("bazvin", "dl", "ul", "market", "screenshots"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--run", choices=("happy", "faults"), default="happy",
                        help="the happy path, or the run with faults")
    parser.add_argument("--stop-after", default="", help="end the run after this step (signup)")
    parser.add_argument("--keep", action="store_true", help="keep the clients' folders")
    parser.add_argument("--desktop", help="the test desktop's launcher (bazvin-test-desktop)",
                        default=os.path.join(HERE, "..", "support", "desktop", "bazvin-test-desktop"))
    args = parser.parse_args()
    os.makedirs(args.screenshots, exist_ok=True)
    log(f"pictures of the windows go to {args.screenshots}")
    scratch = tempfile.mkdtemp(prefix="bazvin-e2e-")
    ok = False
    try:
        {"happy": scenario, "faults": faults}[args.run](args, scratch)
        ok = True
    except StepFailed as failure:
        log(f"FAILED: {failure}")
    finally:
        if args.keep or not ok:
            log(f"the clients' folders stay in {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    log("passed" if ok else "failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
