// Quern's page in a real browser (QUERN_BROWSER: chromium or firefox), opened from disk. Every
// example session through quern.run must give the native program's console, report and status
// byte for byte; a person's session typed key by key must show what a terminal shows, the steps
// of that very run, and offer the exact report; scripts may call at any moment and are refused
// with a reason when their arguments are wrong; the page loads and works without a word in the
// browser's log, and makes no request.
//
//   QUERN_PAGE=build/web/quern.html QUERN_EXAMPLES=examples QUERN_TEXTS=run/ZEMTI.VRX \
//   QUERN_BROWSER=firefox node --test web/tests/page.test.mjs
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { basename, join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  END_TEXT,
  PAGE,
  PROMPT1,
  PROMPT2,
  accessibilityFaults,
  besidePage,
  browserName,
  call,
  openPage,
  startBrowser,
  type,
  waitForScreen,
  waitForState,
} from "./browser.mjs";

const EXAMPLES = process.env.QUERN_EXAMPLES;
const TEXTS = process.env.QUERN_TEXTS;

// Files' bytes as the page takes and gives them: one character per byte.
const bytesOf = (path) => readFileSync(path).toString("latin1");
const example = (name, ending) => bytesOf(join(EXAMPLES, `${name}.${ending}`));
// A word of 32 letters: F up to the given tail, the sign first.
const word = (tail, sign = "F") => sign + tail.padStart(31, "F");

// The five-and-three session as a terminal shows it: each typed line echoed after its prompt.
function terminalOf(name, lines) {
  return example(name, "console")
    .replace(PROMPT1, PROMPT1 + lines[0] + "\n")
    .replace(PROMPT2, PROMPT2 + lines[1] + "\n");
}

let browser;
before(async () => (browser = await startBrowser()));
after(async () => browser?.close());

const screen = (page) => page.evaluate(() => quern.screen());
const state = (page) => page.$eval("#state", (element) => element.textContent);
const waitForEnd = (page) => waitForState(page, "Finished");

// A typed session from the first prompt to its end, Enter at the pause included.
async function typedSession(page, lines) {
  await waitForScreen(page, PROMPT1);
  await type(page, lines.map((line) => line + "\n").join(""));
  await waitForScreen(page, END_TEXT);
  await type(page, "\n");
  await waitForEnd(page);
}

// The headings of the results: each number and result with its value.
const resultTitles = (page) => page.$$eval("#words h3", (all) => all.map((h) => h.textContent));

describe("quern.run", () => {
  let page;
  before(async () => ({ page } = await openPage(browser.context, { hash: "#script" })));
  after(async () => page?.close());

  test("every example is what the native program gives, byte for byte", async () => {
    const sessions = readdirSync(EXAMPLES).filter((name) => name.endsWith(".typed"));
    assert.ok(sessions.length > 0);
    for (const session of sessions) {
      const name = basename(session, ".typed");
      const files = existsSync(join(EXAMPLES, `${name}.texts`))
        ? { "ZEMTI.VRX": bytesOf(TEXTS) }
        : {};
      const { value } = await call(page, "run", example(name, "typed"), files);
      assert.equal(value.console, example(name, "console"), name);
      assert.equal(value.files["Quernlog.txt"], example(name, "report"), name);
      assert.equal(`${value.status}\n`, example(name, "status"), name);
    }
  });

  test("the page's folder holds the texts and the last report", async () => {
    const { value } = await call(page, "run", "abc\n");
    assert.equal(value.status, 4);
    assert.match(value.console, /\r\nQuern error 113: /);
    assert.deepEqual(Object.keys(value.files), ["Quernlog.txt", "ZEMTI.VRX"]);
  });

  test("a run gets a folder of exactly the files given, whatever their names", async () => {
    const value = await page.evaluate(async () => {
      // An own member named __proto__, as JSON.parse makes it.
      const files = JSON.parse(
        '{"__proto__": "p", "hasOwnProperty": "h", "notes.txt": "keep\\r\\n\\u00ff"}',
      );
      files["naïve name.txt"] = new Uint8Array([0, 255]);
      const outcome = await quern.run("x\n", files);
      return { ...outcome, names: Object.keys(outcome.files), proto: outcome.files.__proto__ };
    });
    assert.deepEqual(value.names, [
      "Quernlog.txt",
      "__proto__",
      "hasOwnProperty",
      "naïve name.txt",
      "notes.txt",
    ]);
    assert.equal(value.proto, "p");
    assert.equal(value.files["notes.txt"], "keep\r\n\xff");
    assert.equal(value.files["naïve name.txt"], "\x00\xff");
    // No error texts among the files: the fallback line, as natively.
    assert.match(value.console, /Cannot open error file "ZEMTI\.VRX", error # 113\./);
  });

  test("a wrong argument rejects with a reason, and nothing is written", async () => {
    const refused = await page.evaluate(async () => {
      const hostile = {
        toString: () => {
          throw new Error("toString ran");
        },
      };
      const long = "x".repeat(256);
      const cases = {
        "../page/ZEMTI.VRX": ["5\n3\n", { "../page/ZEMTI.VRX": "planted" }],
        "../page/Quernlog.txt": ["5\n3\n", { "../page/Quernlog.txt": "planted" }],
        "../x": ["5\n3\n", { "../x": "planted" }],
        "/etc/x": ["5\n3\n", { "/etc/x": "planted" }],
        "a/b": ["5\n3\n", { "a/b": "planted" }],
        "the empty name": ["5\n3\n", { "": "planted" }],
        ".": ["5\n3\n", { ".": "planted" }],
        "..": ["5\n3\n", { "..": "planted" }],
        "a NUL": ["5\n3\n", { "a\0b": "planted" }],
        "a name too long": ["5\n3\n", { [long]: "planted" }],
        "a lone surrogate": ["5\n3\n", { "a\uD800": "planted" }],
        "input above 255": ["\u0135\n3\n", {}],
        "a file above 255": ["5\n3\n", { "ok.txt": "\u0100" }],
        "an input whose toString throws": [hostile, {}],
        "a number for input": [53, {}],
        "no input": [undefined, {}],
        "files as an array": ["5\n3\n", ["a"]],
        "files as a string": ["5\n3\n", "a"],
        "files as a Map": ["5\n3\n", new Map([["a", "b"]])],
        "a file as a number": ["5\n3\n", { "a.txt": 7 }],
      };
      const outcomes = {};
      for (const [name, args] of Object.entries(cases)) {
        try {
          outcomes[name] = await quern.run(...args).then(
            () => "resolved",
            (error) => `${error.name}: ${error.message}`,
          );
        } catch (error) {
          outcomes[name] = `threw ${error}`;
        }
      }
      return outcomes;
    });
    for (const [name, outcome] of Object.entries(refused)) {
      assert.match(outcome, /^TypeError: quern\.run: /, name);
    }
    assert.match(refused["a/b"], /"a\/b"/);
    assert.match(refused["input above 255"], /above 255 at index 0/);
    // The page's own folder is as it was: its texts still give readable reports.
    const { value } = await call(page, "run", "abc\n");
    assert.deepEqual(Object.keys(value.files), ["Quernlog.txt", "ZEMTI.VRX"]);
    assert.equal(value.files["ZEMTI.VRX"], bytesOf(TEXTS));
    assert.match(value.console, /\r\nQuern error 113: /);
  });
});

describe("quern.steps", () => {
  let page;
  before(async () => ({ page } = await openPage(browser.context, { hash: "#script" })));
  after(async () => page?.close());

  test("five and three, step by step", async () => {
    const { value: steps } = await call(page, "steps", 5, 3);
    assert.deepEqual(steps.words, [word("TFT"), word("TT")]);
    assert.equal(steps.sum.path, "equal");
    assert.equal(steps.sum.carries, word("TTTF")); // into positions 29 to 31
    assert.equal(steps.sum.result, word("TFFF"));
    const difference = steps.difference;
    assert.deepEqual(difference.operands, [word("TFT"), word("TT", "T")]);
    assert.deepEqual([difference.path, difference.larger, difference.p], ["opposite", 30, 30]);
    assert.equal(difference.complemented, word("TFF", "T"));
    assert.equal(difference.incremented, word("TFT", "T"));
    assert.equal(difference.beforeDrop, word("TFTF"));
    assert.equal(difference.result, word("TF"));
    const product = steps.product;
    assert.deepEqual(
      product.steps.map((step) => step.position),
      Array.from({ length: 31 }, (_, i) => 32 - i),
    );
    assert.equal(product.steps[1].partial, word("TFTF")); // 5 moved one place
    assert.equal(product.result, word("TTTT"));
    assert.deepEqual(product.messages, []);
    const real = steps.sumReal;
    assert.deepEqual(
      [real.value, real.leadingOne, real.exponent, real.dropped],
      [8, 29, "TFFFFFTF", ""],
    );
  });

  test("the largest product carries thirty times", async () => {
    const { value: steps } = await call(page, "steps", 2147483647, 2147483647);
    assert.deepEqual(steps.sum.messages, [
      "Sum excedes integer limit for 1 word representation of integer.",
    ]);
    assert.equal(steps.difference.path, "cancel");
    assert.equal(steps.difference.carries, undefined);
    assert.equal(steps.product.messages.length, 30);
    assert.equal(steps.product.result, word("T"));
    assert.equal(steps.sumReal.dropped, "TTTTTTF"); // 2147483646 loses its 7 lowest bits
    assert.equal((await call(page, "steps", 0, 0)).value.sumReal.leadingOne, null);
  });

  test("anything but two integers in range is refused", async () => {
    const cases = [
      [[2147483648, 1], "RangeError"],
      [[1, -2147483649], "RangeError"],
      [[1.5, 1], "RangeError"],
      [["5", 3], "TypeError"],
      [[5], "TypeError"],
    ];
    for (const [args, name] of cases) {
      const outcome = await call(page, "steps", ...args);
      assert.equal(outcome.name, name, JSON.stringify(args));
    }
  });
});

describe("a person's console", () => {
  test("a typed session shows what a terminal shows, its report, and downloads it", async () => {
    const { page, log } = await openPage(browser.context);
    await typedSession(page, ["5", "3"]);
    assert.equal(await screen(page), terminalOf("five-and-three", ["5", "3"]) + "\n");
    assert.match(await state(page), /exit status 0/);
    assert.equal(await page.evaluate(() => quern.report()), example("five-and-three", "report"));
    await page.screenshot({ path: besidePage(`quern-finished-${browserName}.png`) });

    await page.click("#download");
    const saved = join(browser.downloads, "Quernlog.txt");
    for (let tries = 0; !(existsSync(saved) && statSync(saved).size > 0); ++tries) {
      assert.ok(tries < 200, "the download never came");
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.deepEqual(readFileSync(saved), readFileSync(join(EXAMPLES, "five-and-three.report")));

    // Run again replaces the report, as a run at a console does.
    await page.click("#again");
    await typedSession(page, ["7", "7"]);
    assert.equal(await page.evaluate(() => quern.report()), example("cancel", "report"));
    // Loaded, run twice, steps shown, downloaded: not a word in the browser's log.
    assert.deepEqual(log, []);
    await page.close();
  });

  test("the steps shown are those of the numbers the run read", async () => {
    const { page } = await openPage(browser.context);
    // The rest of the first line, which looks like the echo of 15, is discarded by the run.
    const echoOf15 = "BinaryNumber1is: " + [...word("TTTT")].join(" ");
    await typedSession(page, ["5 " + echoOf15, "3"]);
    assert.match(await screen(page), /Sum is: +8\r\n/);
    // The results and the walks are those of 5 and 3, in decimal made by the program.
    assert.deepEqual((await resultTitles(page)).slice(0, 3), [
      "First number: 5",
      "Second number: 3",
      "Sum: 8",
    ]);
    const magnitudes = await page.$$eval("#steps details:first-of-type data", (all) =>
      all.filter((d) => d.dataset.is === "magnitude").map((d) => d.value),
    );
    assert.deepEqual(magnitudes, ["5", "3"]);
    await page.close();
  });

  test("a bad entry shows the readable report and waits for Enter", async () => {
    const { page } = await openPage(browser.context);
    await waitForScreen(page, PROMPT1);
    await type(page, "abc\n");
    await waitForScreen(page, END_TEXT);
    assert.match(await screen(page), /\r\nQuern error 113: /);
    await waitForState(page, "The run is over");
    await type(page, "\n");
    await waitForState(page, "Finished with exit status 4");
    // In plain words, quoting what was typed, beside the program's own report.
    const explained = await page.$eval("#explain", (element) => element.textContent);
    assert.match(explained, /You typed “abc” as the first number\. Quern expected a whole number/);
    await page.close();
  });

  test("Backspace takes back a typed key", async () => {
    const { page } = await openPage(browser.context);
    await waitForScreen(page, PROMPT1);
    await type(page, "9\b5\n");
    await waitForScreen(page, PROMPT2);
    assert.ok((await screen(page)).endsWith(PROMPT1 + "5\n\r\n" + PROMPT2));
    await page.close();
  });

  test("on a phone the lines wrap between groups of flags, never inside one", async () => {
    const { page } = await openPage(browser.context);
    await waitForScreen(page, PROMPT1);
    await type(page, "5\n3\n");
    await waitForScreen(page, END_TEXT);
    const layout = () =>
      page.evaluate(() => {
        const console = document.getElementById("console");
        // A flag is broken where a piece that keeps flags whole takes two lines.
        const broken = [...console.querySelectorAll(".whole")].filter(
          (piece) => piece.getClientRects().length > 1 || piece.offsetWidth > console.clientWidth,
        );
        return {
          sideways: console.scrollWidth > console.clientWidth + 1,
          broken: broken.length,
          lines: Math.round(console.querySelector(".turn:nth-child(3)").offsetHeight),
          text: document.getElementById("screen").textContent,
        };
      });
    const wide = await layout();
    for (const width of [360, 320]) {
      await page.setViewport({ width, height: 700 });
      // The page hears of the narrow screen at its next rendering, not at once.
      await page.waitForFunction(() => document.getElementById("console").matches(".wrapped"));
      const narrow = await layout();
      assert.equal(await page.$eval("#wrap", (box) => box.checked), true);
      assert.deepEqual(
        [narrow.sideways, narrow.broken, narrow.text],
        [false, 0, wide.text],
        `${width}`,
      );
      assert.ok(narrow.lines > wide.lines, "the records wrap");
      if (width === 360) {
        await page.screenshot({ path: besidePage(`quern-phone-${browserName}.png`) });
      }
    }
    // Unwrapped, the console keeps a terminal's lines and scrolls sideways.
    await page.click("#wrap");
    assert.equal((await layout()).sideways, true);
    await page.close();
  });
});

describe("a page every learner can use", () => {
  test("the results stay: Enter after the end starts no run", async () => {
    const { page } = await openPage(browser.context);
    await typedSession(page, ["5", "3"]);
    assert.equal(await page.evaluate(() => document.activeElement.id), "results-heading");
    const before = await screen(page);
    await type(page, "\n\n");
    await page.keyboard.press(" ");
    assert.equal(await screen(page), before);
    assert.match(await state(page), /^Finished with exit status 0/);
    assert.equal(await page.$eval("#results", (element) => element.hidden), false);
    await page.close();
  });

  test("the state line tells what the run waits for", async () => {
    const { page } = await openPage(browser.context);
    await waitForState(page, "Waiting for the first number");
    await type(page, "\n");
    await waitForState(page, "An empty line is skipped, as at a terminal. Waiting for the first");
    await type(page, "5\n");
    await waitForState(page, "Waiting for the second number");
    await type(page, "3\n");
    await waitForState(page, "The run is over: press Enter");
    await type(page, "\n");
    await waitForState(page, "Finished with exit status 0: the run went through.");
    await page.close();
  });

  test("each turn of output is a new element, none changed or removed in a run", async () => {
    const { page } = await openPage(browser.context);
    await page.evaluate(() => {
      globalThis.changed = [];
      new MutationObserver((records) => {
        for (const record of records) {
          if (record.type !== "childList" || record.removedNodes.length > 0) {
            globalThis.changed.push(record.type);
          }
        }
      }).observe(document.getElementById("screen"), {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    await typedSession(page, ["5", "3"]);
    // Three turns: each prompt, then the results and the end; each typed line follows its
    // prompt, hidden from a screen reader, which the entry field has told already.
    const turns = await page.$$eval("#screen > *", (all) =>
      all.map((turn) => [
        turn.className,
        [...turn.querySelectorAll(".typed")].map((t) => [t.textContent, t.ariaHidden]),
      ]),
    );
    assert.deepEqual(turns, [
      ["turn", [["5", "true"]]],
      ["turn", [["3", "true"]]],
      ["turn", [["", "true"]]],
    ]);
    assert.deepEqual(await page.evaluate(() => globalThis.changed), []);
    await page.close();
  });

  test("an entry read in a surprising way is explained", async () => {
    const cases = [
      [
        ["1,000", "3*42"],
        /“1,000” as the first number: a comma ends a number, so Quern read 1\./,
        /“3\*42” as the second number: a count and \* repeat .* Quern read 42\./,
      ],
      [
        ["-0", "5 3"],
        /“-0” as the first number: -0 is zero/,
        /“5 3” as the second number: Quern reads each number from a line of its own/,
      ],
      [
        ["5-1", "4.9"],
        /“5-1” as the first number: .* starts a power of ten, so Quern read 0\./,
        /“4\.9” as the second number: the part after the point is dropped/,
      ],
    ];
    const { page } = await openPage(browser.context);
    for (const [i, [lines, ...explained]] of cases.entries()) {
      if (i > 0) await page.click("#again");
      await typedSession(page, lines);
      const explain = await page.$eval("#explain", (e) => e.textContent);
      for (const pattern of explained) assert.match(explain, pattern);
    }
    await page.close();
  });

  test("at any width only the console and the walks' sheets scroll sideways", async () => {
    const { page } = await openPage(browser.context);
    await typedSession(page, ["2147483647", "-2147483647"]);
    await page.$$eval("#steps details", (all) => all.forEach((details) => (details.open = true)));
    for (const width of [1280, 640, 360, 320]) {
      await page.setViewport({ width, height: 800 });
      const wide = await page.evaluate(() => {
        const sideways = (element) => element.scrollWidth > element.clientWidth + 1;
        const scrollers = [...document.querySelectorAll("body *")].filter(
          (element) => sideways(element) && /auto|scroll/.test(getComputedStyle(element).overflowX),
        );
        return {
          page: sideways(document.documentElement),
          others: [
            ...new Set(
              scrollers.map((element) => element.id || element.className || element.tagName),
            ),
          ],
        };
      });
      // Below 48rem the console's lines wrap; a walk's sheet scrolls in its box.
      const scroll = width < 800 ? ["grid-box"] : [];
      assert.deepEqual(wide, { page: false, others: scroll }, `${width}`);
      if (width === 360) {
        await page.screenshot({
          path: besidePage(`quern-phone-results-${browserName}.png`),
          fullPage: true,
        });
      }
    }
    await page.close();
  });
});

describe("axe-core finds nothing", () => {
  // Each state of a person's session, as a width and a theme show it; 640 px is 1280 at 200%.
  for (const theme of ["light", "dark"]) {
    test(`in every state, at every width, ${theme}`, async () => {
      const themed = theme === "dark" ? await startBrowser({ dark: true }) : browser;
      try {
        for (const width of [1280, 640, 360]) {
          const faults = [];
          const check = async (page, state) => {
            for (const fault of await accessibilityFaults(page)) faults.push(`${state}: ${fault}`);
          };
          const { page } = await openPage(themed.context);
          await page.setViewport({ width, height: 800 });
          await waitForScreen(page, PROMPT1);
          await check(page, "waiting for the first number");
          await type(page, "5\n");
          await waitForScreen(page, PROMPT2);
          await check(page, "waiting for the second number");
          await type(page, "3\n");
          await waitForScreen(page, END_TEXT);
          await check(page, "at the pause");
          await type(page, "\n");
          await waitForEnd(page);
          await check(page, "finished");
          await page.$$eval("#steps details", (all) => all.forEach((d) => (d.open = true)));
          await page.click("#wrap");
          await check(page, "the steps open, the console wrapped");
          await page.click("#again");
          await waitForScreen(page, PROMPT1);
          await type(page, "abc\n\n");
          await waitForEnd(page);
          await check(page, "after a bad entry");
          await page.close();
          assert.deepEqual(faults, [], `${width} px, ${theme}`);
        }
      } finally {
        if (themed !== browser) await themed.close();
      }
    });
  }
});

describe("scripts at any moment", () => {
  test("a person's run waits at each prompt and the pause; scripts' runs never wait", async () => {
    const { page, log } = await openPage(browser.context);
    const answers = async () => {
      const steps = await call(page, "steps", -7, 12);
      const run = await call(page, "run", "7\n7\n", {});
      return [steps.value?.product.result, run.value?.status, run.value?.console];
    };
    // Whatever its input, a script's run goes from start to end in the task that called it:
    // each has settled before a timer of no delay fires.
    const settledAtOnce = () =>
      page.evaluate(
        (inputs) => {
          const settled = inputs.map(() => false);
          inputs.forEach((input, i) => quern.run(input, {}).then(() => (settled[i] = true)));
          return new Promise((resolve) => setTimeout(() => resolve(settled), 0));
        },
        ["5\n3\n", "5\n", "", "abc\n", "2147483648\n"],
      );
    const expected = [word("TFTFTFF", "T"), 0, example("cancel", "console")];
    // At each wait the person's run has given way: its screen ends there while scripts run.
    const atWait = async (ending) => {
      await waitForScreen(page, ending);
      const got = [await answers(), await settledAtOnce()];
      assert.ok((await screen(page)).endsWith(ending), `the run went on past ${ending}`);
      return got;
    };
    const atFirst = await atWait(PROMPT1);
    await type(page, "5\n");
    const atSecond = await atWait(PROMPT2);
    await type(page, "3\n");
    const atPause = await atWait(END_TEXT);
    assert.match(await state(page), /^The run is over: press Enter/);
    for (const [where, got] of Object.entries({ atFirst, atSecond, atPause })) {
      assert.deepEqual(got, [expected, [true, true, true, true, true]], where);
    }
    await type(page, "\n");
    await waitForEnd(page);
    // The person's run went on as if nothing had happened.
    assert.equal(await screen(page), terminalOf("five-and-three", ["5", "3"]) + "\n");
    assert.equal(await page.evaluate(() => quern.report()), example("five-and-three", "report"));
    assert.equal((await resultTitles(page))[2], "Sum: 8");
    assert.deepEqual(log, []);
    await page.close();
  });

  test("a script's run in the page's folder while a person's run holds the report", async () => {
    const { page } = await openPage(browser.context);
    await waitForScreen(page, PROMPT1);
    // As two programs in one folder: the report is held, so the script's run ends with 160.
    const { value } = await call(page, "run", "5\n3\n");
    assert.equal(value.status, 4);
    assert.match(value.console, /^Quern error 160: /);
    await type(page, "5\n3\n\n");
    await waitForEnd(page);
    assert.equal(await page.evaluate(() => quern.report()), example("five-and-three", "report"));
    await page.close();
  });

  test("calls at once all settle, and Run again pressed ten times starts one run", async () => {
    const { page } = await openPage(browser.context);
    await typedSession(page, ["5", "3"]);
    const statuses = await page.evaluate(() => {
      const again = document.getElementById("again");
      for (let i = 0; i < 10; ++i) again.click();
      const runs = ["5\n3\n", "abc\n", "7\n7\n"].map((typed) => quern.run(typed, {}));
      return Promise.all([...runs, quern.steps(1, 2)]).then((all) =>
        all.map((outcome) => outcome.status ?? outcome.sum.result),
      );
    });
    assert.deepEqual(statuses, [0, 4, 0, word("TT")]);
    await waitForScreen(page, PROMPT1);
    await type(page, "7\n7\n\n");
    await waitForEnd(page);
    assert.equal(await screen(page), terminalOf("cancel", ["7", "7"]) + "\n");
    assert.equal(await page.evaluate(() => quern.report()), example("cancel", "report"));
    await page.close();
  });
});

describe("the page's surroundings", () => {
  test("opened from disk it asks for itself alone and logs nothing", async () => {
    const { page, log, requests } = await openPage(browser.context);
    await waitForScreen(page, PROMPT1);
    await call(page, "steps", 5, 3);
    // Firefox does not count the file it opens as a request; Chromium does.
    assert.deepEqual(
      requests.filter((url) => url !== page.url()),
      [],
    );
    assert.deepEqual(log, []);
    await page.close();
  });

  test("from a web server it asks for the page alone", async () => {
    const server = createServer((request, response) => {
      if (request.url !== "/quern.html") {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-type": "text/html" }).end(readFileSync(PAGE));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const url = `http://127.0.0.1:${server.address().port}/quern.html`;
      const { page, log, requests } = await openPage(browser.context, { url });
      await waitForScreen(page, PROMPT1);
      assert.deepEqual(requests, [url]);
      assert.deepEqual(log, []);
      await page.close();
    } finally {
      server.close();
    }
  });

  test("its policy names its own scripts and styles, and nothing injected runs", async () => {
    const { page } = await openPage(browser.context, { hash: "#script" });
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.doesNotMatch(policy, /unsafe-inline/);
    assert.match(policy, /form-action 'none'/);
    assert.match(policy, /base-uri 'none'/);
    assert.match(policy, /script-src 'sha256-[^']+' 'sha256-[^']+' 'wasm-unsafe-eval'/);
    // The sure sign that the browser has dealt with each attempt: its refusal, one for each.
    const ran = await page.evaluate(async () => {
      globalThis.injected = [];
      const refused = new Promise((resolve) => {
        let count = 0;
        document.addEventListener("securitypolicyviolation", () => ++count === 3 && resolve());
      });
      const handler = document.createElement("div");
      handler.setAttribute("onclick", "injected.push('a handler')");
      document.body.append(handler);
      handler.click();
      const script = document.createElement("script");
      script.textContent = "injected.push('a script')";
      document.body.append(script);
      const link = document.createElement("a");
      link.href = "javascript:injected.push('a javascript: address')";
      document.body.append(link);
      link.click();
      await refused;
      return globalThis.injected;
    });
    assert.deepEqual(ran, []);
    await page.close();
  });

  test("it stays within its budget: 180 KB, and 55 KB as gzip -9 sends it", () => {
    const page = readFileSync(PAGE);
    assert.ok(page.length <= 180_000, `${page.length} bytes`);
    const gzip = spawnSync("gzip", ["-9", "-c"], { input: page, maxBuffer: 1 << 24 });
    assert.equal(gzip.status, 0, String(gzip.error ?? gzip.stderr));
    assert.ok(gzip.stdout.length <= 55_000, `${gzip.stdout.length} bytes gzipped`);
  });
});
