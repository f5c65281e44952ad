#!/usr/bin/env python3
"""The browser edition on a phone's screen, end to end: rovanta-cloud serves /play/ from the web
build, headless Chromium shows it on a landscape phone (2400x1080 device pixels at a device scale
factor of 3, touch on), and the test plays it by touch only: the garage, vehicle 1 bought, level 1
started, the gas held with one finger while another finger taps boost, the distance read; then a
reload (offline, so only the browser's own storage can know) finds the purchase kept.
Screenshots and a figures.json (download size, load time, frames per second, memory) go to --out.

  play_test.py --web build-web --cloud build/rovanta-cloud --game build/rovanta --out DIR
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

CSS_W, CSS_H, SCALE = 800, 360, 3  # 2400 x 1080 device pixels


class Failure(Exception):
    pass


def start_cloud(cloud, game, web_dir, work):
    version = subprocess.run([game, "--version"], capture_output=True, text=True, check=True).stdout.strip()
    config = os.path.join(work, "config.json")
    with open(config, "w") as f:
        json.dump({"remoteConfig": {"version_control_code": version, "version_control_code2": version,
                                    "useDaily": "yes", "useReferral": "yes", "useSite": "no", "useAds": "yes"},
                   "workerThreads": 8}, f)
    env = dict(os.environ, ROVANTA_PLAY_DIR=os.path.abspath(web_dir))
    log = open(os.path.join(work, "cloud.log"), "w")
    proc = subprocess.Popen([cloud, "--listen", "127.0.0.1:0", "--db", f"sqlite:{work}/cloud.sqlite",
                             "--config", config], stdout=subprocess.PIPE, stderr=log, text=True, env=env)
    line = proc.stdout.readline().strip()
    if not line.startswith("listening on "):
        proc.kill()
        raise Failure(f"rovanta-cloud did not start: {line!r}")
    return proc, "http://" + line[len("listening on "):]


def check_route(base, figures):
    """The served files: their types, the compressed copies, the cache headers."""
    expect = {"": "text/html", "rovanta.js": "text/javascript", "rovanta.wasm": "application/wasm",
              "rovanta.data": "application/octet-stream"}
    for name, ctype in expect.items():
        req = urllib.request.Request(f"{base}/play/{name}", headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(req, timeout=30) as r:
            body = r.read()
            got = r.headers.get("Content-Type", "")
            if not got.startswith(ctype):
                raise Failure(f"/play/{name}: Content-Type {got!r}, expected {ctype}")
            if r.headers.get("Cache-Control") != "no-cache" or not r.headers.get("ETag"):
                raise Failure(f"/play/{name}: cache headers {r.headers.get('Cache-Control')!r} {r.headers.get('ETag')!r}")
            if name in ("rovanta.wasm", "rovanta.data"):
                figures[f"{name} transferred bytes"] = len(body)
                if r.headers.get("Content-Encoding") == "gzip":
                    figures[f"{name} bytes"] = len(gzip.decompress(body))
                else:
                    figures[f"{name} bytes"] = len(body)
            etag = r.headers["ETag"]
        req = urllib.request.Request(f"{base}/play/{name}", headers={"Accept-Encoding": "gzip", "If-None-Match": etag})
        try:
            urllib.request.urlopen(req, timeout=30)
            raise Failure(f"/play/{name}: a matching ETag did not answer 304")
        except urllib.error.HTTPError as e:
            if e.code != 304:
                raise Failure(f"/play/{name}: conditional request answered {e.code}")
    for bad in ("../CMakeCache.txt", ".hidden", "deps"):
        try:
            urllib.request.urlopen(f"{base}/play/{bad}", timeout=10)
            raise Failure(f"/play/{bad} was served")
        except urllib.error.HTTPError as e:
            if e.code != 404:
                raise Failure(f"/play/{bad}: {e.code}, expected 404")


class Game:
    def __init__(self, page):
        self.page = page

    def probe(self, name=""):
        js = ("(typeof Module !== 'undefined' && Module.calledRun && Module.ccall) ? "
              f"Module.ccall('rovanta_probe', 'string', ['string'], [{json.dumps(name)}]) : null")
        value = self.page.evaluate(js)
        return json.loads(value) if value else None

    def wait(self, what, condition, seconds):
        deadline = time.time() + seconds
        last = None
        while time.time() < deadline:
            last = condition()
            if last:
                return last
            time.sleep(0.1)
        raise Failure(f"timed out after {seconds} s waiting for {what}; console:\n" + "\n".join(self.page.console[-30:]))

    def reachable(self, name):
        p = self.probe(name)
        return p if p and p.get("object") and p["object"].get("reachable") else None

    def css(self, obj):
        return obj["x"] / SCALE, obj["y"] / SCALE

    def settled(self, name):
        """The control when it is reachable and has stopped moving: windows pop in over a quarter of a
        second, and a touch aimed at a button still growing into place lands on its neighbour."""
        first = self.reachable(name)
        if not first:
            return None
        second, give_up = first, time.time() + 5
        while second and second["frame"] < first["frame"] + 2 and time.time() < give_up:  # two frames on
            time.sleep(0.05)
            second = self.reachable(name)
        return second if second and second["object"]["rect"] == first["object"]["rect"] else None

    def tap(self, name, finger=1):
        p = self.wait(f"{name} to be shown and settled", lambda: self.settled(name), 20)
        x, y = self.css(p["object"])
        self.page.touch("touchStart", [(finger, x, y)])
        time.sleep(0.15)
        self.page.touch("touchEnd", [])
        time.sleep(0.3)

    def text(self, name):
        p = self.probe(name)
        return p["object"].get("text") if p and p.get("object") else None


def reach_garage(game, seconds):
    """Until the garage takes taps; the daily-rewards window that greets a signed-in player is closed
    with its own button. Returns the seconds it took until the garage was first shown."""
    t0 = time.time()
    try:
        game.wait("the garage", lambda: (lambda p: p and p["scene"] == 1 and
                                         (game.reachable("ButtonPlay") or game.reachable("ButtonCloseDaily")))(game.probe()),
                  seconds)
    except Failure as e:
        # Say what stood in the way: the scene, and what a finger on the play button would hit.
        raise Failure(f"{e}\nlast look: {json.dumps(game.probe('ButtonPlay'))}") from None
    shown = time.time() - t0
    # The window opens once the network time has come in: give it a moment.
    deadline = time.time() + 3
    while time.time() < deadline:
        if game.reachable("ButtonCloseDaily"):
            game.tap("ButtonCloseDaily")
            break
        time.sleep(0.2)
    game.wait("the garage's play button", lambda: game.reachable("ButtonPlay"), 20)
    return shown


def open_page(page, url):
    page.send("Page.enable")
    page.send("Runtime.enable")
    page.send("Emulation.setDeviceMetricsOverride", width=CSS_W, height=CSS_H, deviceScaleFactor=SCALE,
              mobile=True, screenOrientation={"type": "landscapePrimary", "angle": 90})
    page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.send("Page.navigate", url=url)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", required=True)
    ap.add_argument("--cloud", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--out", required=True)
    ap.add_argument("--query", default="", help="extra page parameters, e.g. loop=timer")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for f in ("rovanta.html", "rovanta.js", "rovanta.wasm", "rovanta.data"):
        if not os.path.exists(os.path.join(a.web, f)):
            print(f"play_test: {a.web}/{f} missing: run scripts/build-web.sh", file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="rovanta-web-test-")
    figures = {}
    cloud = browser = None
    try:
        cloud, base = start_cloud(a.cloud, a.game, a.web, work)
        check_route(base, figures)
        browser = cdp.Browser(a.chromium, profile=os.path.join(work, "profile"))
        page = browser.page()
        game = Game(page)
        q = ("?" + a.query) if a.query else ""

        open_page(page, f"{base}/play/{q}")
        shown = reach_garage(game, 180)
        figures["page load to garage seconds"] = round(shown, 2)
        # Of which: download, compile and start of the runtime (up to main()).
        figures["page load to main() seconds"] = round((page.evaluate("window.rovantaRuntimeMs") or 0) / 1000, 2)
        screen = game.probe()["screen"]
        if screen != [CSS_W * SCALE, CSS_H * SCALE]:
            raise Failure(f"the game draws {screen[0]}x{screen[1]}, expected the phone's {CSS_W * SCALE}x{CSS_H * SCALE}")
        time.sleep(1.0)
        page.screenshot(os.path.join(a.out, "garage.png"))
        coins = game.text("CoinText")
        if coins != "1 000":
            raise Failure(f"a new player's coins read {coins!r}")

        # Vehicle 1: the first tap asks, the second buys.
        game.tap("BoxVehicle1")
        time.sleep(0.3)
        page.screenshot(os.path.join(a.out, "buy-confirm.png"))
        game.tap("BoxVehicle1")
        game.wait("the coins to be spent", lambda: game.text("CoinText") == "0", 10)
        game.wait("the buy box to go", lambda: not (game.probe("BoxVehicle1") or {}).get("object"), 10)
        persisted = game.wait("the purchase to reach IndexedDB", lambda: page.evaluate("Module.rovantaSyncs || 0"), 10)

        # Share: the page hands the text to the browser (share sheet where there is one, else the
        # clipboard), and the sheet says where it went.
        game.tap("ButtonShare")
        note = game.wait("the share sheet", lambda: game.text("ShareClipboardNote"), 10)
        if note != "Copied to clipboard":
            raise Failure(f"share: the sheet says {note!r}")
        page.screenshot(os.path.join(a.out, "share.png"))
        page.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        copied = page.evaluate("navigator.clipboard.readText()")
        if "invitedby" not in (copied or ""):
            raise Failure(f"share: the clipboard holds {copied!r}, not the invitation")
        game.tap("ShareSheet")
        game.wait("the share sheet to close", lambda: not (game.probe("ShareSheet") or {}).get("object"), 10)

        game.tap("ButtonPlay")
        game.wait("level 1", lambda: game.probe()["scene"] == 2, 30)
        gas = game.wait("the gas pedal", lambda: game.reachable("ButtonGas"), 20)["object"]
        time.sleep(1.0)
        gx, gy = game.css(gas)
        start = game.probe()
        page.touch("touchStart", [(1, gx, gy)])  # finger 1 holds the gas
        time.sleep(1.5)
        boost = game.reachable("ButtonBoost")
        if not boost:
            raise Failure("the boost button cannot be reached while driving")
        bx, by = game.css(boost["object"])
        page.touch("touchStart", [(1, gx, gy), (2, bx, by)])  # finger 2 taps boost...
        time.sleep(0.15)
        held_both = game.probe("ButtonGas")["object"].get("held")
        page.touch("touchEnd", [(2, bx, by)])  # ...and lifts; finger 1 stays
        time.sleep(0.3)
        after_tap = game.probe("ButtonGas")
        if not (held_both and after_tap["object"].get("held")):
            raise Failure("lifting the finger on boost let go of the gas held by the other finger")
        if game.probe("ButtonBoost")["object"].get("held"):
            raise Failure("boost still held after its finger lifted")
        page.screenshot(os.path.join(a.out, "level.png"))
        time.sleep(3.0)
        driving = game.probe()
        page.touch("touchEnd", [])
        time.sleep(0.3)
        if game.probe("ButtonGas")["object"].get("held"):
            raise Failure("the gas is still held after every finger lifted")
        d0 = (start["summary"] or {}).get("distance") or 0
        d1 = (after_tap["summary"] or {}).get("distance") or 0
        d2 = (driving["summary"] or {}).get("distance") or 0
        figures["distance at the boost tap"] = d1
        figures["distance after holding on"] = d2
        if not (d2 > d1 > d0):
            raise Failure(f"the car did not keep driving on the held gas: distance {d0} -> {d1} -> {d2}")
        frames = driving["frame"] - after_tap["frame"]
        seconds = driving["time"] - after_tap["time"]
        figures["frames per second while driving"] = round(frames / seconds, 1) if seconds > 0 else None
        metrics = {m["name"]: m["value"] for m in page.send("Performance.getMetrics").get("metrics", [])} \
            if page.send("Performance.enable") is not None else {}
        figures["wasm memory MB"] = round(page.evaluate("typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength : 0") / 2**20, 1)
        figures["JS heap used MB"] = round(metrics.get("JSHeapUsedSize", 0) / 2**20, 1)

        # Reload without a backend: the garage must know the purchase from the browser's storage.
        open_page(page, f"{base}/play/?offline" + (("&" + a.query) if a.query else ""))
        t0 = time.time()
        figures["reload to garage seconds"] = round(reach_garage(game, 180), 2)
        time.sleep(1.0)
        page.screenshot(os.path.join(a.out, "garage-reloaded.png"))
        if (game.probe("BoxVehicle1") or {}).get("object"):
            raise Failure("after the reload vehicle 1 is for sale again: the purchase was not kept")
        # Turning the phone: the hint covers the game in portrait, the game follows the new size.
        page.send("Emulation.setDeviceMetricsOverride", width=CSS_H, height=CSS_W, deviceScaleFactor=SCALE,
                  mobile=True, screenOrientation={"type": "portraitPrimary", "angle": 0})
        game.wait("the turn-your-phone hint",
                  lambda: page.evaluate("getComputedStyle(document.getElementById('turn')).display") == "flex", 10)
        page.screenshot(os.path.join(a.out, "portrait.png"))
        page.send("Emulation.setDeviceMetricsOverride", width=720, height=CSS_H, deviceScaleFactor=SCALE,
                  mobile=True, screenOrientation={"type": "landscapePrimary", "angle": 90})
        game.wait("the game to fit a 720x360 viewport", lambda: game.probe()["screen"] == [720 * SCALE, CSS_H * SCALE], 10)
        if page.evaluate("getComputedStyle(document.getElementById('turn')).display") != "none":
            raise Failure("the turn-your-phone hint stays in landscape")
        game.tap("ButtonPlay", finger=3)  # taps land where the control is drawn after the resize
        game.wait("level 1 after the resize", lambda: game.probe()["scene"] == 2, 30)
        # The back gesture is the back key: in a level it pauses the run.
        game.wait("the pause button", lambda: game.reachable("ButtonPause"), 20)
        page.evaluate("history.back()")
        game.wait("the back gesture to pause the run", lambda: game.reachable("ButtonResume"), 10)
        page.screenshot(os.path.join(a.out, "back-pauses.png"))
        files = page.evaluate("FS.readdir('/persistent/rovanta').filter(n => n[0] !== '.')")
        figures["saved files"] = len(files)

        # A closed tab: a preference changed just before (sound off) and the garage are kept; a new
        # tab of the same browser, offline, reads them back from IndexedDB.
        read_prefs = "FS.readFile('/persistent/rovanta/prefs.json', {encoding: 'utf8'})"
        game.tap("ButtonMenuPause")
        reach_garage(game, 60)
        coins_before = game.text("CoinText")
        prefs_before = page.evaluate(read_prefs)
        game.tap("ButtonVolume")
        prefs_changed = game.wait("the sound switch to be saved",
                                  lambda: (lambda t: t if t != prefs_before else None)(page.evaluate(read_prefs)), 10)
        time.sleep(1.0)  # the flush to IndexedDB is asynchronous
        browser.close_tab(page)
        page = browser.new_tab()
        game = Game(page)
        open_page(page, f"{base}/play/?offline" + (("&" + a.query) if a.query else ""))
        reach_garage(game, 180)
        coins_after = game.text("CoinText")
        page.screenshot(os.path.join(a.out, "garage-new-tab.png"))
        if page.evaluate(read_prefs) != prefs_changed:
            raise Failure("after closing the tab the preferences are not the ones saved before")
        if coins_after != coins_before or (game.probe("BoxVehicle1") or {}).get("object"):
            raise Failure(f"after closing the tab: coins {coins_before!r} -> {coins_after!r}, vehicle 1 for sale: "
                          f"{bool((game.probe('BoxVehicle1') or {}).get('object'))}")
        figures["kept across a closed tab"] = f"coins {coins_after}, sound switched off"
        figures["storage syncs before the drive"] = persisted
        print(json.dumps(figures))
        with open(os.path.join(a.out, "figures.json"), "w") as f:
            json.dump(figures, f, indent=2)
        return 0
    except Failure as e:
        print(f"play_test: FAILED: {e}", file=sys.stderr)
        if browser:
            try:
                page.screenshot(os.path.join(a.out, "failure.png"))
            except Exception:
                pass
        return 1
    finally:
        if browser:
            browser.close()
        if cloud:
            cloud.terminate()
            cloud.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
