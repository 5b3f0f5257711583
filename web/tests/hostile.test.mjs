// Scripts that misbehave while a person's run waits: arguments that change or lie after the
// call, and runs cut short by an exception or a trap. Whatever they do, the page goes on: the
// WebAssembly's stack is where it was, the page's files are as they were, quern.run and
// quern.steps answer, the person's run goes through, and its report panel and download show the
// person's report. A program that is lost is said plainly, with a way back.
//
//   QUERN_PAGE=build/web/quern.html QUERN_EXAMPLES=examples \
//   QUERN_BROWSER=firefox node --test web/tests/hostile.test.mjs
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  END_TEXT,
  PROMPT1,
  PROMPT2,
  accessibilityFaults,
  openPage,
  startBrowser,
  type,
  waitForScreen,
  waitForState,
} from "./browser.mjs";

const EXAMPLES = process.env.QUERN_EXAMPLES;
const example = (name, ending) => readFileSync(join(EXAMPLES, `${name}.${ending}`), "latin1");
const PRODUCT_OF_5_AND_3 = "F".repeat(28) + "TTTT";

let browser;
before(async () => (browser = await startBrowser()));
after(async () => browser?.close());

// Where a person's run of 5 and 3 waits, and what the person types to get there.
const MOMENTS = [
  ["at the first prompt", "", PROMPT1],
  ["at the second prompt", "5\n", PROMPT2],
  ["at the pause", "3\n", END_TEXT],
];
// A script's run in the run's folder holds exactly the files it gives; without files it runs in
// the page's own, where the person's run keeps its report.
const FOLDERS = [
  ["in the run's folder", {}],
  ["in the page's folder", null],
];

// The page's side of these tests: the hostile calls, the faults, and what the page is left with.
function installHostility() {
  const INPUT = "7\n8\n";
  // The input of a run that reads: what follows the two numbers is never read, and its length
  // tells its bytes from any others.
  const LONG = INPUT.padEnd(1000, " ");
  const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
  const transfer = (array) => structuredClone(array.buffer, { transfer: [array.buffer] });
  const settled = (call) =>
    call.then(
      (value) => ({ value }),
      (error) => ({ error: `${error.name}: ${error.message}` }),
    );
  // Replaces object[name], until disarmed, with one that does `instead` the first time `when`
  // holds for a call.
  function once(object, name, when, instead) {
    const original = object[name];
    const disarm = () => (object[name] = original);
    object[name] = function (...args) {
      if (!when.apply(this, args)) return original.apply(this, args);
      disarm();
      return instead();
    };
    return disarm;
  }
  const throwing = (error) => () => {
    throw error;
  };
  const writes = function () {
    return this === HEAPU8; // emscripten's view of the memory: a write's bytes are copied off it
  };

  const calls = {
    "a buffer transferred after the call": (files) => {
      const input = bytes(INPUT);
      const call = quern.run(input, files);
      transfer(input);
      return call;
    },
    "a subarray that lies": (files) => {
      const input = bytes(INPUT);
      input.subarray = () => new Uint8Array(1 << 20).fill(0x37);
      return quern.run(input, files);
    },
    "getters that throw": (files) => {
      const input = bytes(INPUT);
      for (const name of ["length", "buffer", "constructor", "subarray", "slice"]) {
        Object.defineProperty(input, name, { get: throwing(new Error(`${name} was read`)) });
      }
      return quern.run(input, files);
    },
    "a Proxy whose traps throw": (files) => {
      const trap = throwing(new Error("a trap ran"));
      return quern.run(new Proxy(bytes(INPUT), { getPrototypeOf: trap, get: trap }), files);
    },
    "a buffer transferred before the call": (files) => {
      const input = bytes(INPUT);
      transfer(input);
      return quern.run(input, files);
    },
    "a file transferred after the call": () => {
      const file = bytes(INPUT);
      const call = quern.run(INPUT, { "a.txt": file });
      transfer(file);
      return call;
    },
    "a file's getter that throws": () =>
      quern.run(INPUT, { get "a.txt"() { throw new Error("a getter threw"); } }), // prettier-ignore
    "a file as a Proxy whose traps throw": () =>
      quern.run(INPUT, new Proxy({}, { ownKeys: throwing(new Error("a trap threw")) })),
  };
  const faults = {
    "an exception in a console write": () =>
      once(Uint8Array.prototype, "slice", writes, throwing(new Error("a write failed"))),
    "an exception in a file's write, through the WebAssembly": () =>
      once(PageStore, "write", () => true, throwing(new Error("a file's write failed"))),
    "a read handed 1 MiB": () =>
      once(
        Uint8Array.prototype,
        "subarray",
        function () {
          return this.length === LONG.length;
        },
        () => new Uint8Array(1 << 20).fill(0x37),
      ),
    "an exception as the run ends": () =>
      once(
        JSON,
        "parse",
        (text) => text.startsWith('{"failure"'),
        throwing(new SyntaxError("unreadable")),
      ),
  };

  // The folder's files, as strings of bytes by name.
  const filesIn = (dir) =>
    Object.fromEntries(
      [...PageStore.files(dir)].map(([name, bytes]) => [name, String.fromCharCode(...bytes)]),
    );
  // What a script finds after a call: a plain run and the steps of 5 and 3.
  const answers = async () => {
    const run = await quern.run("5\n3\n", {});
    const steps = await quern.steps(5, 3);
    return { console: run.console, status: run.status, product: steps.product.result };
  };
  // The call, with the stack pointer before and after it, what `right after` finds at once,
  // and what answers then.
  async function watched(call, rightAfter = () => ({})) {
    const stack = stackSave();
    const outcome = await settled(call());
    const found = { outcome, stackKept: stackSave() === stack, ...rightAfter() };
    return { ...found, answers: await answers() };
  }

  globalThis.hostile = {
    arm: (name) => faults[name](),
    call: (name, files, plainFiles) =>
      watched(() => calls[name](files)).then(async (watch) => ({
        ...watch,
        plain: await settled(quern.run(INPUT, plainFiles)),
      })),
    // A run's folder is as the call gave it; the page's, as it was.
    // The fault is there for the call alone, whether or not its run came to it.
    fault(name, files) {
      const dir = files === null ? "/page" : "/run";
      const before = JSON.stringify(files === null ? filesIn(dir) : {});
      return watched(
        () => {
          const disarm = faults[name]();
          return quern.run(LONG, files).finally(disarm);
        },
        () => ({ filesKept: JSON.stringify(filesIn(dir)) === before }),
      );
    },
  };
}

// A person's run of 5 and 3 in a new page, with what `during` does at each prompt and at the
// pause; then its end.
async function personsRunWith(during) {
  const { page, log } = await openPage(browser.context);
  await page.evaluate(installHostility);
  for (const [moment, typed, waitsAt] of MOMENTS) {
    await type(page, typed);
    await waitForScreen(page, waitsAt);
    await during(page, moment);
  }
  await type(page, "\n");
  await waitForState(page, "Finished with exit status 0");
  return { page, log };
}

// The page shows the person's report, and downloads it.
async function assertPersonsReport(page) {
  const report = example("five-and-three", "report");
  assert.equal(await page.evaluate(() => quern.report()), report);
  const panel = await page.$eval("#report", (element) => element.textContent);
  assert.equal(panel, report.replace(/\r\n/g, "\n"));
  assert.match(panel, /^Product is: +15$/m);
  // Gone first, so that the download takes its own name again.
  const saved = join(browser.downloads, "Quernlog.txt");
  rmSync(saved, { force: true });
  await page.click("#download");
  for (let tries = 0; !(existsSync(saved) && statSync(saved).size > 0); ++tries) {
    assert.ok(tries < 200, "the download never came");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.equal(readFileSync(saved, "latin1"), report);
}

// Afterwards the stack is where it was and a plain run and the steps answer.
function assertAnswers(watch, where) {
  assert.ok(watch.stackKept, `${where}: the stack pointer moved`);
  assert.deepEqual(
    watch.answers,
    { console: example("five-and-three", "console"), status: 0, product: PRODUCT_OF_5_AND_3 },
    where,
  );
}

describe("hostile calls", () => {
  // Each call, where it is made, and what it must settle to: what a plain call with the same
  // bytes gives, or a refusal before anything runs.
  const CALLS = [
    ["a buffer transferred after the call", { plain: true }],
    ["a subarray that lies", { plain: true }],
    ["getters that throw", { plain: true }],
    [
      "a Proxy whose traps throw",
      { refused: /^TypeError: quern\.run: the input must be .* not an object$/ },
    ],
    [
      "a buffer transferred before the call",
      { refused: /^TypeError: quern\.run: the input is a Uint8Array whose buffer is detached/ },
    ],
    ["a file transferred after the call", { plain: true, files: { "a.txt": "7\n8\n" } }],
    ["a file's getter that throws", { refused: /^Error: a getter threw$/, files: {} }],
    ["a file as a Proxy whose traps throw", { refused: /^Error: a trap threw$/, files: {} }],
  ];

  test("at each prompt and at the pause, in each folder, change nothing", async () => {
    const { page, log } = await personsRunWith(async (page, moment) => {
      for (const [name, expected] of CALLS) {
        // A call that names its own files is made with them, in the run's folder.
        const folders = expected.files ? [["with its files", expected.files]] : FOLDERS;
        for (const [folder, files] of folders) {
          const where = `${name}, ${moment}, ${folder}`;
          const watch = await page.evaluate(
            (name, files, plainFiles) => globalThis.hostile.call(name, files, plainFiles),
            name,
            files,
            expected.files ?? files,
          );
          if (expected.plain) assert.deepEqual(watch.outcome, watch.plain, where);
          else assert.match(watch.outcome.error ?? "resolved", expected.refused, where);
          assertAnswers(watch, where);
        }
      }
    });
    // The scripts' runs of 7 and 8 in the page's folder at the pause took its report's name;
    // the person's report is still the one shown.
    await assertPersonsReport(page);
    assert.deepEqual(log, []);
    await page.close();
  });

  test("300 calls whose buffer is transferred, then a lying subarray, break nothing", async () => {
    const { page, log } = await openPage(browser.context, { hash: "#script" });
    await page.evaluate(installHostility);
    const outcome = await page.evaluate(async () => {
      const stack = stackSave();
      const statuses = new Set();
      for (let i = 0; i < 300; ++i) {
        const watch = await globalThis.hostile.call(
          "a buffer transferred after the call",
          i % 2 ? {} : null,
        );
        statuses.add(watch.outcome.value?.status);
      }
      const lying = await globalThis.hostile.call("a subarray that lies", null);
      const run = await quern.run("5\n3\n");
      const steps = await quern.steps(5, 3);

      const stackKept = stackSave() === stack;
      return { statuses: [...statuses], lying: lying.outcome.value?.status, run, steps, stackKept };
    });
    assert.deepEqual(outcome.statuses, [0]);
    assert.equal(outcome.lying, 0);
    assert.equal(outcome.run.status, 0);
    assert.equal(outcome.run.console, example("five-and-three", "console"));
    assert.equal(outcome.steps.product.result, PRODUCT_OF_5_AND_3);
    assert.ok(outcome.stackKept);
    assert.deepEqual(log, []);
    await page.close();
  });
});

describe("a run cut short", () => {
  // Each fault, made once in a script's run, and the reason its call rejects with. The first
  // three come up in the page's side of a call the run makes, which then fails as a system's
  // call would; the last comes up in the file store and passes through the WebAssembly, as a
  // trap does, cutting the run short where it stands. A run in the page's folder while the
  // person's run holds the report stops at error 160 before it reads or writes a file.
  const FAULTS = [
    ["an exception in a console write", /^Error: a write failed$/],
    ["a read handed 1 MiB", /^RangeError: /, { pastTheHold: true }],
    ["an exception as the run ends", /^SyntaxError: unreadable$/],
    [
      "an exception in a file's write, through the WebAssembly",
      /^Error: a file's write failed$/,
      { pastTheHold: true },
    ],
  ];

  test("at each prompt and at the pause, in each folder, gives back all it took", async () => {
    const { page } = await personsRunWith(async (page, moment) => {
      for (const [name, reason, { pastTheHold = false } = {}] of FAULTS) {
        for (const [folder, files] of FOLDERS) {
          const where = `${name}, ${moment}, ${folder}`;
          const watch = await page.evaluate(
            (name, files) => globalThis.hostile.fault(name, files),
            name,
            files,
          );
          const stoppedBefore = pastTheHold && files === null && moment !== "at the pause";
          if (stoppedBefore) assert.equal(watch.outcome.value?.status, 4, where);
          else assert.match(watch.outcome.error ?? "resolved", reason, where);
          assert.ok(watch.filesKept, `${where}: the folder's files changed`);
          assertAnswers(watch, where);
          // Its hold let go: a run in the page's folder is refused only while the person's run
          // holds the report.
          const status = await page.evaluate(() => quern.run("7\n8\n").then((run) => run.status));
          assert.equal(status, moment === "at the pause" ? 0 : 4, where);
        }
      }
    });
    await assertPersonsReport(page);
    // The person's next run goes through too: nothing holds its report.
    await page.click("#again");
    await waitForScreen(page, PROMPT1);
    await type(page, "7\n7\n\n");
    await waitForState(page, "Finished with exit status 0");
    assert.equal(await page.evaluate(() => quern.report()), example("cancel", "report"));
    await page.close();
  });

  test("2,000 runs that fail as they end leave nothing behind", async () => {
    // Each fails through the program's own path, which frees what it took: cut short instead,
    // each would leave its memory taken, and the program would run out of it.
    const { page, log } = await openPage(browser.context, { hash: "#script" });
    await page.evaluate(installHostility);
    const outcome = await page.evaluate(async () => {
      const errors = new Set();
      for (let i = 0; i < 2000; ++i) {
        globalThis.hostile.arm("an exception as the run ends");
        await quern.run("5\n3\n", {}).then(
          () => errors.add("resolved"),
          (error) => errors.add(`${error.name}: ${error.message}`),
        );
      }
      return { errors: [...errors], run: (await quern.run("5\n3\n")).status };
    });
    assert.deepEqual(outcome, { errors: ["SyntaxError: unreadable"], run: 0 });
    assert.deepEqual(log, []);
    await page.close();
  });

  test("a person's run that fails in the page says why, and lets go of its report", async () => {
    // The fault, and what the person types from the first prompt on: a console write that fails
    // ends the run through its failure path, which waits for Enter; a file's write that fails
    // cuts it short.
    const STOPS = [
      ["an exception in a console write", "5\n\n", /^Error: a write failed$/],
      ["an exception in a file's write, through the WebAssembly", "5\n3\n", /file's write/],
    ];
    for (const [name, typed, reason] of STOPS) {
      const { page } = await openPage(browser.context);
      await page.evaluate(installHostility);
      await waitForScreen(page, PROMPT1);
      const disarm = await page.evaluateHandle((name) => globalThis.hostile.arm(name), name);
      await type(page, typed);
      await waitForState(page, "The run stopped: ");
      const said = await page.$eval("#state", (element) => element.textContent);
      assert.match(said.replace(/^The run stopped: (.*)\.$/, "$1"), reason, name);
      await disarm.evaluate((disarm) => disarm());
      const after = await page.evaluate(async () => ({
        run: (await quern.run("5\n3\n")).status,
        steps: (await quern.steps(5, 3)).product.result,
      }));
      assert.deepEqual(after, { run: 0, steps: PRODUCT_OF_5_AND_3 }, name);
      await page.close();
    }
  });

  test("a lost program is said plainly, refuses calls, and a reload brings it back", async () => {
    const { page } = await openPage(browser.context);
    await waitForScreen(page, PROMPT1);
    // emscripten's runtime gives the program up, as it does when memory runs out.
    const outcome = await page.evaluate(() => {
      const { slice } = Uint8Array.prototype;
      Uint8Array.prototype.slice = function (...args) {
        if (this !== HEAPU8) return slice.apply(this, args);
        Uint8Array.prototype.slice = slice;
        abort("out of memory");
      };
      return quern.run("5\n3\n", {}).then(
        () => "resolved",
        (error) => String(error),
      );
    });
    assert.match(outcome, /^RuntimeError: Aborted\(out of memory\)/);
    const notice = await page.$eval("#lost", (element) => element.textContent);
    assert.match(notice, /stopped working in this page \(out of memory\)/);
    assert.match(await page.$eval("#state", (element) => element.textContent), /reload the page/);
    assert.equal(await page.$eval("#entry", (element) => element.disabled), true);
    for (const [call, ...args] of [
      ["run", "5\n3\n", {}],
      ["steps", 5, 3],
    ]) {
      const refused = await page.evaluate(
        (call, args) => quern[call](...args).then(String, String),
        call,
        args,
      );
      assert.match(refused, /^Error: Quern's program was lost \(out of memory\): reload/, call);
    }
    assert.deepEqual(await accessibilityFaults(page), []);
    await Promise.all([page.waitForNavigation(), page.click("#lost button")]);
    await page.waitForFunction(() => globalThis.quern !== undefined);
    await waitForScreen(page, PROMPT1);
    assert.equal(await page.$eval("#lost", (element) => element.textContent), "");
    await page.close();
  });
});
