#!/usr/bin/env python3
"""Quern's page in a real browser: Debian's Chromium, headless, driven by selenium through
chromedriver. The page is opened from disk. Every example session through quern.run must give
the native program's console, report and status byte for byte; a person's session typed key by
key must show what a terminal shows and offer the exact report; and the page must make no
request at all.

    web_page_test.py build/web/quern.html examples run/ZEMTI.VRX
"""
import functools
import http.server
import json
import pathlib
import shutil
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE, EXAMPLES, TEXTS = (pathlib.Path(arg).resolve() for arg in sys.argv[1:4])
PROMPT1 = "Enter the first number within integer range: "
PROMPT2 = "Enter the second number within integer range: "
END_TEXT = "\nProgram completed\nPress Enter to Continue."


def as_text(data):
    """Bytes as the page takes and gives them: one character per byte."""
    return data.decode("latin-1")


def browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--window-size=1200,1000", "--allow-file-access-from-files"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"download.default_directory": str(downloads)})
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(60)
    return driver


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.downloads = pathlib.Path(tempfile.mkdtemp())
        cls.driver = browser(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def open(self, hash_part=""):
        self.driver.get(PAGE.as_uri() + hash_part)

    def call(self, function, *arguments):
        """What quern.<function>(arguments) resolves to, or {"error": ...} when it fails."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            f"quern.{function}(...Array.from(arguments).slice(0, -1))"
            ".then(done, (e) => done({error: String(e)}));",
            *arguments)

    def run_script(self, typed, files):
        return self.call("run", typed, files)

    def screen(self):
        return self.driver.execute_script("return quern.screen();")

    def wait_for_screen(self, ending):
        WebDriverWait(self.driver, 20).until(lambda d: self.screen().endswith(ending),
                                             f"the screen never ended with {ending!r}")

    def type_keys(self, text):
        entry = self.driver.find_element(By.ID, "entry")
        for key in text:
            entry.send_keys({"\n": Keys.ENTER, "\b": Keys.BACKSPACE}.get(key, key))

    def requests_made(self):
        """The addresses the page asked for since the last call."""
        messages = [json.loads(entry["message"])["message"]
                    for entry in self.driver.get_log("performance")]
        return [message["params"]["request"]["url"] for message in messages
                if message["method"] == "Network.requestWillBeSent"]

    def state(self):
        return self.driver.find_element(By.ID, "state").text


class ScriptInterface(Page):
    def test_every_example_is_what_the_native_program_gives(self):
        self.open("#script")
        sessions = sorted(EXAMPLES.glob("*.typed"))
        self.assertTrue(sessions)
        for typed in sessions:
            with self.subTest(typed.stem):
                files = {}
                if typed.with_suffix(".texts").exists():
                    files["ZEMTI.VRX"] = as_text(TEXTS.read_bytes())
                outcome = self.run_script(as_text(typed.read_bytes()), files)
                self.assertEqual(outcome["console"],
                                 as_text(typed.with_suffix(".console").read_bytes()))
                self.assertEqual(outcome["files"].get("Quernlog.txt"),
                                 as_text(typed.with_suffix(".report").read_bytes()))
                self.assertEqual(str(outcome["status"]) + "\n",
                                 typed.with_suffix(".status").read_text())

    def test_runs_table_rows(self):
        # Rows of the end-to-end runs: exit status and what the report holds.
        self.open("#script")
        rows = [("5\n3\n", 0), ("7\r\n7\r\n", 0), ("6\r-2\r", 0), ("-2147483648\n1\n", 0),
                ("abc\n", 4), ("12abc\n", 4), ("0*5\n", 4), ("1E10\n", 4), ("", 4),
                ("5\n", 4), (",\n/\n", 0), ("3*\n2\n", 0)]
        for typed, status in rows:
            with self.subTest(typed):
                outcome = self.run_script(typed, {})
                self.assertEqual(outcome["status"], status)
                self.assertIn("Quernlog.txt", outcome["files"])

    def test_the_page_folder_holds_the_texts_and_the_last_report(self):
        self.open("#script")
        outcome = self.run_script("abc\n", None)
        self.assertEqual(outcome["status"], 4)
        self.assertIn("\r\nQuern error 113: ", outcome["console"])
        self.assertEqual(sorted(outcome["files"]), ["Quernlog.txt", "ZEMTI.VRX"])

    def test_a_run_gets_a_folder_of_exactly_the_files_given(self):
        self.open("#script")
        outcome = self.run_script("x\n", {"notes.txt": "keep\r\n\xff"})
        self.assertEqual(sorted(outcome["files"]), ["Quernlog.txt", "notes.txt"])
        self.assertEqual(outcome["files"]["notes.txt"], "keep\r\n\xff")
        # No error texts among the files: the fallback line, as natively.
        self.assertIn('Cannot open error file "ZEMTI.VRX", error # 113.', outcome["console"])


class Steps(Page):
    def steps(self, first, second):
        return self.call("steps", first, second)

    def test_five_and_three(self):
        self.open("#script")
        steps = self.steps(5, 3)
        word = lambda tail: "F" * (32 - len(tail)) + tail
        self.assertEqual(steps["words"], [word("TFT"), word("TT")])
        self.assertEqual(steps["sum"]["path"], "equal")
        self.assertEqual(steps["sum"]["carries"], word("TTTF"))  # into positions 29 to 31
        self.assertEqual(steps["sum"]["result"], word("TFFF"))
        difference = steps["difference"]
        self.assertEqual(difference["operands"], [word("TFT"), "T" + word("TT")[1:]])
        self.assertEqual((difference["path"], difference["larger"], difference["p"]),
                         ("opposite", 30, 30))
        self.assertEqual(difference["complemented"], "T" + word("TFF")[1:])
        self.assertEqual(difference["incremented"], "T" + word("TFT")[1:])
        self.assertEqual(difference["beforeDrop"], word("TFTF"))
        self.assertEqual(difference["result"], word("TF"))
        product = steps["product"]
        self.assertEqual([step["position"] for step in product["steps"]], list(range(32, 1, -1)))
        self.assertEqual(product["steps"][1]["partial"], word("TFTF"))  # 5 moved one place
        self.assertEqual(product["result"], word("TTTT"))
        self.assertEqual(product["messages"], [])
        real = steps["sumReal"]
        self.assertEqual((real["value"], real["leadingOne"], real["exponent"], real["dropped"]),
                         (8, 29, "TFFFFFTF", ""))

    def test_the_largest_product_carries_thirty_times(self):
        self.open("#script")
        steps = self.steps(2147483647, 2147483647)
        self.assertEqual(steps["sum"]["messages"],
                         ["Sum excedes integer limit for 1 word representation of integer."])
        self.assertEqual(steps["difference"]["path"], "cancel")
        self.assertNotIn("carries", steps["difference"])
        self.assertEqual(len(steps["product"]["messages"]), 30)
        self.assertEqual(steps["product"]["result"], "F" * 31 + "T")
        self.assertEqual(steps["sumReal"]["dropped"], "TTTTTTF")  # 2147483646 loses its 7 lowest
        self.assertIsNone(self.steps(0, 0)["sumReal"]["leadingOne"])

    def test_out_of_range_is_refused(self):
        self.open("#script")
        self.assertIn("RangeError", self.steps(2147483648, 1)["error"])


class Console(Page):
    def test_a_typed_session_shows_what_a_terminal_shows_and_offers_the_exact_report(self):
        self.open()
        self.wait_for_screen(PROMPT1)
        self.type_keys("5\n")
        self.wait_for_screen(PROMPT2)
        self.type_keys("3\n")
        self.wait_for_screen(END_TEXT)
        self.assertNotIn("ended", self.state())  # the pause waits for Enter
        self.type_keys("\n")
        WebDriverWait(self.driver, 20).until(lambda d: "ended" in self.state())
        console = as_text((EXAMPLES / "five-and-three.console").read_bytes())
        terminal = console.replace(PROMPT1, PROMPT1 + "5\n", 1).replace(PROMPT2, PROMPT2 + "3\n", 1)
        self.assertEqual(self.screen(), terminal + "\n")
        self.assertIn("exit status 0", self.state())
        report = as_text((EXAMPLES / "five-and-three.report").read_bytes())
        self.assertEqual(self.driver.execute_script("return quern.report();"), report)
        self.driver.save_screenshot(str(PAGE.parent / "quern-finished.png"))

        self.driver.find_element(By.ID, "download").click()
        saved = self.downloads / "Quernlog.txt"
        WebDriverWait(self.driver, 20).until(lambda d: saved.exists() and saved.stat().st_size)
        self.assertEqual(saved.read_bytes(), (EXAMPLES / "five-and-three.report").read_bytes())

        # Run again replaces the report, as a run at a console does.
        self.driver.find_element(By.ID, "again").click()
        self.wait_for_screen(PROMPT1)
        self.type_keys("7\n7\n")
        self.wait_for_screen(END_TEXT)
        self.type_keys("\n")
        WebDriverWait(self.driver, 20).until(lambda d: "ended" in self.state())
        self.assertEqual(self.driver.execute_script("return quern.report();"),
                         as_text((EXAMPLES / "cancel.report").read_bytes()))

    def test_a_bad_entry_shows_the_readable_report_and_waits(self):
        self.open()
        self.wait_for_screen(PROMPT1)
        self.type_keys("abc\n")
        self.wait_for_screen(END_TEXT)
        self.assertIn("\r\nQuern error 113: ", self.screen())
        time.sleep(0.3)
        self.assertNotIn("ended", self.state())
        self.type_keys("\n")
        WebDriverWait(self.driver, 20).until(lambda d: "exit status 4" in self.state())

    def finish_session(self, typed):
        self.open()
        self.wait_for_screen(PROMPT1)
        self.type_keys(typed)
        self.wait_for_screen(END_TEXT)
        self.type_keys("\n")
        WebDriverWait(self.driver, 20).until(lambda d: "ended" in self.state())
        panels = self.driver.find_elements(By.CSS_SELECTOR, "#steps details")
        for panel in panels:
            panel.find_element(By.TAG_NAME, "summary").click()
        return panels

    def test_the_steps_of_five_and_three(self):
        panels = self.finish_session("5\n3\n")
        self.assertEqual([p.find_element(By.TAG_NAME, "summary").text for p in panels],
                         ["Show the steps: Sum", "Show the steps: Difference",
                          "Show the steps: Product"])
        total, difference, product = (p.text for p in panels)
        self.assertIn("The signs are equal", total)
        self.assertIn("the exponent is 3 + 127 = 130, TFFFFFTF; nothing is dropped", total)
        self.assertIn("first differ at position 30", difference)
        self.assertIn("complemented from P = 30", difference)
        self.assertIn("the excess bit, struck, is dropped", difference)
        steps = panels[2].find_elements(By.TAG_NAME, "table")[0]
        rows = steps.find_elements(By.CSS_SELECTOR, "tbody tr")
        self.assertEqual(len(rows), 2 + 31 + 1)  # the operands, one row per step, the product
        self.assertEqual(len(steps.find_elements(By.CSS_SELECTOR, "tbody tr.dim")), 29)
        self.assertIn("shifted 1 place", product)
        # Words as well as colour: the marked cells say what they are.
        self.assertTrue(panels[0].find_elements(By.CSS_SELECTOR, "td.carry .sr"))
        self.driver.save_screenshot(str(PAGE.parent / "quern-steps-5-3.png"))

    def test_the_steps_of_the_largest_product(self):
        panels = self.finish_session("2147483647\n2147483647\n")
        self.assertEqual(panels[2].text.count("left the word"), 30)
        self.assertIn("Opposite signs, equal magnitudes", panels[1].text)
        # The sum 2147483646 loses its 7 lowest bits to the float's truncation: struck, in words.
        struck = panels[0].find_elements(By.TAG_NAME, "table")[1].find_elements(By.CSS_SELECTOR, "td.struck")
        self.assertEqual(len(struck), 7)
        self.assertIn("dropped by the truncation", struck[0].text)
        panels[2].location_once_scrolled_into_view
        self.driver.save_screenshot(str(PAGE.parent / "quern-steps-largest.png"))

    def test_backspace_takes_back_a_typed_key(self):
        self.open()
        self.wait_for_screen(PROMPT1)
        self.type_keys("9\b5\n")
        self.wait_for_screen(PROMPT2)
        self.assertTrue(self.screen().endswith(PROMPT1 + "5\n\r\n" + PROMPT2))

    def test_opened_from_disk_it_makes_no_request(self):
        self.requests_made()  # what came before
        self.open()
        self.wait_for_screen(PROMPT1)
        self.assertEqual([url for url in self.requests_made() if url != PAGE.as_uri()], [])

    def test_from_a_web_server_it_asks_for_the_page_alone(self):
        handler = functools.partial(http.server.SimpleHTTPRequestHandler,
                                    directory=str(PAGE.parent))
        handler.log_message = lambda *args: None
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            address = f"http://127.0.0.1:{server.server_port}/{PAGE.name}"
            self.requests_made()
            self.driver.get(address)
            self.wait_for_screen(PROMPT1)
            self.assertEqual([url for url in self.requests_made() if url != address], [])
        finally:
            server.shutdown()

    def test_on_a_phone_the_lines_stay_whole_and_scroll_sideways(self):
        self.driver.set_window_size(320, 700)
        try:
            self.open()
            self.wait_for_screen(PROMPT1)
            self.type_keys("5\n3\n")
            self.wait_for_screen(END_TEXT)
            wide = self.driver.execute_script(
                "const c = document.getElementById('console');"
                "return [c.scrollWidth > c.clientWidth, getComputedStyle(document.getElementById('screen')).whiteSpace];")
            self.assertEqual(wide, [True, "pre"])
            self.driver.save_screenshot(str(PAGE.parent / "quern-phone.png"))
        finally:
            self.driver.set_window_size(1200, 1000)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
