// The walks through the machine's steps, in a real browser (QUERN_BROWSER), held to an
// independent reference: at every step, every number said and every flag of every row of the
// sheet must be what the reference works out for the same pair, and each row must show what its
// sentence says. A walk goes step by step by its buttons, its keys and by itself, and keeps the
// focus at both ends.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  accessibilityFaults,
  besidePage,
  browserName,
  openPage,
  startBrowser,
  waitForState,
  WAIT,
} from "./browser.mjs";
import * as reference from "./reference.mjs";

let browser;
before(async () => (browser = await startBrowser()));
after(async () => browser?.close());

// A person's run of the pair, ended, with every walk's details open.
async function runPair(page, first, second) {
  await waitForState(page, "Waiting");
  for (const line of [String(first), String(second), ""]) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
  }
  await waitForState(page, "Finished");
  await page.$$eval("#steps details", (all) => all.forEach((details) => (details.open = true)));
}

// Each walk's steps as the page shows them, gone through from the first to the last by "Next
// step": the title, the sentence, the numbers said (what each is, for which position, its value),
// and each row of the sheet: its label, its filled flags by position, the flags outside the word,
// and the positions lit. opened: every step that opens into positions is opened on the way.
function walksOf(page, { opened = false } = {}) {
  return page.$$eval(
    "#steps .walk",
    (walks, opened) =>
      walks.map((walk) => {
        const [previous, , next] = walk.querySelectorAll(".walk-buttons button");
        while (!previous.disabled) previous.click();
        const steps = [];
        for (;;) {
          const opener = () =>
            [...walk.querySelectorAll(".walk-say button")].find((b) =>
              b.textContent.startsWith("Open"),
            );
          if (opened) opener()?.click();
          const say = walk.querySelector(".walk-say p");
          const outside = walk.querySelector("thead .out") !== null;
          steps.push({
            title: walk.querySelector("h5").textContent,
            say: say.textContent,
            numbers: [...walk.querySelectorAll("h5 data, .walk-say p data")].map((data) => ({
              is: data.dataset.is,
              at: data.dataset.at,
              value: data.value,
            })),
            opens: opener() !== undefined,
            rows: [...walk.querySelectorAll("tbody tr")].map((row) => {
              const cells = [...row.querySelectorAll("td")];
              const out = outside ? cells.shift() : null;
              const letter = (cell) => cell.firstChild?.nodeValue ?? "";
              return {
                label: row.querySelector("th").textContent,
                cells: cells.length,
                flags: cells.flatMap((cell, i) => (letter(cell) ? [[i + 1, letter(cell)]] : [])),
                out: out ? letter(out) : "",
                lit: cells.flatMap((cell, i) => (cell.classList.contains("lit") ? [i + 1] : [])),
              };
            }),
          });
          if (next.disabled) break;
          next.click();
        }
        return steps;
      }),
    opened,
  );
}

const rowOf = (step, label) => step.rows.find((row) => row.label === label);
const flagAt = (row, p) => row?.flags.find(([q]) => q === p)?.[1];
const positionsSaid = (step) =>
  step.numbers.filter((n) => n.is === "position").map((n) => Number(n.value));

// What each number and row of an add's walk must be, by the reference.
function addExpectations(x, y, sum, { first, second, typed } = {}) {
  const numbers = {
    magnitude: [x.magnitude, y.magnitude],
    result: [reference.valueOf(sum.result)],
    "first value": [first],
    "second value": [second],
    "second operand": [reference.valueOf(y)],
  };
  const rows = {
    "First number": reference.word(x),
    "Second number": reference.word(typed ?? y),
    "Second, sign inverted": reference.word(y),
    Carries: sum.carries,
    Result: reference.word(sum.result),
  };
  if (sum.path === "opposite") {
    Object.assign(numbers, {
      inverted: [sum.complemented.magnitude],
      "plus one": [sum.incremented.magnitude],
      "before the drop": [sum.beforeDrop.magnitude],
    });
    Object.assign(rows, {
      Larger: reference.word(sum.larger),
      "Smaller, inverted": reference.word(sum.complemented),
      "Inverted, plus 1": reference.word(sum.incremented),
      "Adder's sum": reference.word(sum.beforeDrop),
    });
  }
  return { numbers, rows };
}

function realExpectations(x) {
  const real = reference.real(x);
  return {
    numbers: {
      weight: [real.weight],
      exponent: [real.exponent],
      "pattern value": [real.patternValue],
      value: [real.value],
    },
    rows: { "The word": reference.word(x), "As a float": real.pattern },
  };
}

function productExpectations(x, y, product) {
  const numbers = { result: [reference.valueOf(product.result)] };
  const rows = {
    "First number": reference.word(x),
    Multiplier: reference.word(y),
    Product: reference.word(product.result),
  };
  const outside = {};
  for (const [p, own] of product.steps) {
    Object.assign(numbers, {
      [`partial ${p}`]: [own.partial],
      [`running sum before ${p}`]: [own.before],
      [`running sum after ${p}`]: [own.after],
      [`lost ${p}`]: [own.lost],
    });
    rows[`Partial product, position ${p}`] = own.partialWord;
    // The running sum's sign place is left empty: the product's sign is not part of it.
    rows[`Running sum, position ${p}`] = " " + reference.word(reference.of(own.after)).slice(1);
    const gone = reference.word(x).slice(1, 32 - p);
    outside[`Partial product, position ${p}`] = gone.includes("T") ? gone : "";
  }
  return { numbers, rows, outside };
}

// Every number said and every flag shown, at every step, checked; and what the sentences of the
// adder's steps say, against the rows beside them.
function check(walk, { numbers, rows, outside = {} }, where) {
  for (const step of walk) {
    const trace = `${where}, ${step.title}`;
    for (const { is, at, value } of step.numbers) {
      if (is === "position") {
        assert.ok(Number(value) >= 1 && Number(value) <= 32, trace);
        continue;
      }
      const allowed = numbers[at ? `${is} ${at}` : is];
      assert.ok(allowed, `${trace}: a number said as ${is}`);
      assert.ok(allowed.map(String).includes(value), `${trace}: ${is} ${value}, not ${allowed}`);
    }
    for (const { label, flags, out, lit } of step.rows) {
      const expected = rows[label];
      assert.ok(expected, `${trace}: a row ${label}`);
      for (const [position, letter] of flags) {
        assert.equal(letter, expected[position - 1], `${trace}: ${label} at ${position}`);
      }
      for (const p of lit) assert.ok(flagAt({ flags }, p), `${trace}: ${label} lit at ${p}`);
      if (label in outside && flags.length) assert.equal(out, outside[label], `${trace}: ${label}`);
    }
    const one = step.title.match(/^Step \d+ of \d+: Position (\d+)$/);
    const adds = rowOf(step, "Adder's sum") ?? rowOf(step, "Result");
    if (one && adds) {
      const p = Number(one[1]);
      const carries = rowOf(step, "Carries");
      assert.equal(flagAt(adds, p), step.say.match(/result flag ([TF])/)[1], `${trace}: result`);
      assert.equal(flagAt(carries, p), /with a carry in/.test(step.say) ? "T" : "F", trace);
      assert.equal(flagAt(carries, p - 1), /no carry goes on/.test(step.say) ? "F" : "T", trace);
    }
    if (/Plus 1$/.test(step.title)) {
      const plus = rowOf(step, "Inverted, plus 1");
      const said = positionsSaid(step);
      if (/becomes T/.test(step.say)) assert.equal(flagAt(plus, said.at(-1)), "T", trace);
      if (/out of the word/.test(step.say)) assert.equal(plus.out, "T", trace);
      if (/were T and become F/.test(step.say)) {
        for (let p = said[1]; p <= 32; ++p) assert.equal(flagAt(plus, p), "F", `${trace}: ${p}`);
      }
    }
  }
}

const PAIRS = [
  [5, 3],
  [1000, 3],
  [5, 0],
  [0, 5],
  [-5, 0],
  [0, -5],
  [-2147483648, 5],
  [2147483647, 1],
  [2147483647, 2147483647],
  [-7, 12],
  [2147483647, 0],
  [1073741824, -1],
  [65536, -65536],
  [-2147483647, -1],
  [3, 1431655765],
  [7, 7],
];
const longest = { steps: 0, where: "" };

describe("the walks", () => {
  for (const [first, second] of PAIRS) {
    test(`${first} and ${second}: each step is the reference's`, async () => {
      const { page, log } = await openPage(browser.context);
      await runPair(page, first, second);
      const x = reference.of(first);
      const y = reference.of(second);
      if (first === -2147483648) x.magnitude = 0; // read as negative zero: the word the run holds
      const sum = reference.add(x, y);
      const y2 = reference.inverted(y);
      const difference = reference.add(x, y2);
      const product = reference.multiply(x, y);
      const expected = [
        addExpectations(x, y, sum),
        realExpectations(sum.result),
        addExpectations(x, y2, difference, {
          first: reference.valueOf(x),
          second: reference.valueOf(y),
          typed: y,
        }),
        realExpectations(difference.result),
        productExpectations(x, y, product),
        realExpectations(product.result),
      ];
      const names = ["sum", "sum as a float", "difference", "its float", "product", "its float"];
      const short = await walksOf(page);
      const opened = await walksOf(page, { opened: true });
      short.forEach((walk, i) => {
        check(walk, expected[i], `the ${names[i]}`);
        check(opened[i], expected[i], `the ${names[i]}, opened`);
        assert.ok(walk.length <= 12, `the ${names[i]}: ${walk.length} steps`);
        if (walk.length > longest.steps) {
          Object.assign(longest, { steps: walk.length, where: `${first}, ${second}: ${names[i]}` });
        }
        // Opened, no step is left that opens, and every position of the adder is one step.
        assert.ok(
          opened[i].every((step) => !step.opens),
          names[i],
        );
      });
      // Each result filled in: empty where not yet worked, whole at the end.
      const [sumWalk, , differenceWalk] = opened;
      if (sum.path === "equal") {
        assert.deepEqual(
          rowOf(sumWalk[0], "Result").flags.map(([p]) => p),
          [1],
        );
        assert.equal(opened[0].filter((s) => /: Position \d+$/.test(s.title)).length, 31);
      }
      assert.equal(rowOf(differenceWalk.at(-1), "Result").flags.length, 32);
      assert.equal(/it is lost/.test(short[0].at(-1).say), Boolean(sum.lost));
      assert.deepEqual(log, []);
      await page.close();
    });
  }

  test("the longest walk over the pairs", () => {
    process.stdout.write(`# longest walk: ${longest.steps} steps (${longest.where})\n`);
    assert.ok(longest.steps <= 12);
  });

  test("what a learner sees: whole rows, a stacked product, negative zero named", async () => {
    const { page } = await openPage(browser.context);
    const filled = (step) => step.rows.reduce((all, row) => all + row.flags.length, 0);
    await runPair(page, 5, 3);
    let walks = await walksOf(page);
    // At step 2 of the sum: rows of the word's 32 columns, the two numbers' whole.
    const second = walks[0][1];
    assert.ok(second.rows.filter((row) => row.cells === 32).length >= 3);
    assert.ok(second.rows.filter((row) => row.flags.length === 32).length >= 2);
    await page.click("#again");
    await runPair(page, 1000, 3);
    walks = await walksOf(page);
    const last = walks[4].at(-1);
    assert.deepEqual(
      last.rows.map((row) => row.label),
      [
        "First number",
        "Multiplier",
        "Partial product, position 32",
        "Running sum, position 32",
        "Partial product, position 31",
        "Running sum, position 31",
        "Product",
      ],
    );
    assert.ok(filled(last) >= 150, `${filled(last)} flags`);
    await page.click("#again");
    await runPair(page, -2147483648, 5);
    assert.match(
      await page.$eval("#words", (words) => words.textContent),
      /First number: 0.*This is negative zero.*-2147483648 has no 31-bit magnitude/s,
    );
    walks = await walksOf(page);
    assert.match(walks[0][0].say, /The first number is negative zero/);
    assert.match(walks[4].at(-1).say, /The product is negative zero/);
    await page.click("#again");
    await runPair(page, 2147483647, 2147483647);
    walks = await walksOf(page);
    assert.match(walks[0].at(-1).say, /carry out of position 2 has no place .* it is lost/);
    assert.equal(rowOf(walks[0].at(-1), "Result").out, "T");
    await page.close();
  });

  test("a walk goes by its buttons, its keys and by itself, and keeps the focus", async () => {
    const { page, log } = await openPage(browser.context);
    await runPair(page, 5, 3);
    const walk = await page.$("#steps .walk");
    const shown = () =>
      walk.evaluate((w) => ({
        title: w.querySelector("h5").textContent,
        said: w.querySelector("[role=status]").textContent,
        play: w.querySelectorAll("button")[1].textContent,
        focus: document.activeElement.textContent,
      }));
    const [previous, play, next] = await walk.$$(".walk-buttons button");
    const count = Number((await shown()).title.match(/^Step 1 of (\d+):/)[1]);
    await next.focus();
    await page.keyboard.press("Enter");
    let now = await shown();
    assert.match(now.title, /^Step 2 of /);
    assert.equal(now.said, now.title); // said once, by the live line
    await walk.focus();
    await page.keyboard.press("ArrowRight");
    assert.match((await shown()).title, /^Step 3 of /);
    // At the last step "Next step" is disabled: the focus moves to "Previous step", and back.
    await next.focus();
    for (let i = 3; i < count; ++i) await page.keyboard.press("Enter");
    now = await shown();
    assert.match(now.title, new RegExp(`^Step ${count} of ${count}:`));
    assert.equal(now.focus, "Previous step");
    for (let i = count; i > 1; --i) await page.keyboard.press("Enter");
    now = await shown();
    assert.match(now.title, /^Step 1 of /);
    assert.equal(now.focus, "Next step");
    // Play goes on by itself to the last step, and stops there.
    await page.$eval("#steps .walk select", (pace) => {
      pace.value = "500";
      pace.dispatchEvent(new globalThis.Event("change"));
    });
    await play.focus();
    await page.keyboard.press("Enter");
    assert.equal((await shown()).play, "Pause");
    await page.waitForFunction(
      (w) => w.querySelector("h5").textContent.startsWith("Step 2 of "),
      WAIT,
      walk,
    );
    await page.waitForFunction(
      (w, count) => w.querySelector("h5").textContent.startsWith(`Step ${count} of`),
      WAIT,
      walk,
      count,
    );
    now = await shown();
    assert.equal(now.play, "Play");
    assert.equal(now.focus, "Previous step");
    // A step by hand stops it.
    await previous.click();
    await previous.click();
    await play.focus();
    await page.keyboard.press("Enter");
    assert.equal((await shown()).play, "Pause");
    await previous.click();
    now = await shown();
    assert.equal(now.play, "Play");
    const stopped = now.title;
    // Open a run into its positions: the focus goes on to "Next step", and the count grows.
    await page.$eval("#steps .walk", (w) => {
      const [previous, , next] = w.querySelectorAll(".walk-buttons button");
      while (!previous.disabled) previous.click();
      while (!w.querySelector(".walk-say button")) next.click();
    });
    await walk.$eval(".walk-say button", (open) => open.focus());
    await page.keyboard.press("Enter");
    now = await shown();
    assert.equal(now.focus, "Next step");
    assert.ok(Number(now.title.match(/of (\d+)/)[1]) > count, `${now.title} after ${stopped}`);
    assert.deepEqual(await accessibilityFaults(page), []);
    assert.deepEqual(log, []);
    await page.close();
  });

  test("the focus stays on the page after the last pair and back from the practice", async () => {
    const { page } = await openPage(browser.context, { hash: "#practice=5,3;6,7" });
    const focus = () =>
      page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    await page.focus("#practice-next");
    await page.keyboard.press("Enter");
    assert.equal(await focus(), "practice-previous");
    await page.keyboard.press("Enter");
    assert.equal(await focus(), "practice-next");
    await page.click("#practice a[href='#']");
    await page.waitForFunction(() => document.getElementById("practice").hidden, WAIT);
    assert.notEqual(await focus(), "BODY");
    await page.close();
  });
});

// Every walk state, light and dark, wide and narrow: axe-core finds nothing, and the page does
// not scroll sideways at 360 and 320 px.
describe("the walks for everyone", () => {
  for (const theme of ["light", "dark"]) {
    test(`${theme}: no accessibility faults, no sideways scrolling`, async () => {
      const themed = theme === "dark" ? await startBrowser({ dark: true }) : browser;
      try {
        const { page } = await openPage(themed.context);
        await runPair(page, 2147483647, 1);
        const faults = [];
        for (const width of [1280, 360, 320]) {
          await page.setViewport({ width, height: 800 });
          for (const state of ["mid-walk", "opened", "all steps shown"]) {
            await page.$$eval(
              "#steps .walk",
              (walks, state) =>
                walks.forEach((w) => {
                  const buttons = w.querySelectorAll(".walk-buttons button");
                  if (state === "mid-walk") (buttons[2].click(), buttons[2].click());
                  if (state === "opened") w.querySelector(".walk-say button")?.click();
                  if (state === "all steps shown") buttons[3].click();
                }),
              state,
            );
            const wide = await page.evaluate(() => document.documentElement.scrollWidth);
            assert.ok(wide <= width, `${width} px, ${state}: ${wide} px wide`);
            if (width === 320) continue;
            for (const fault of await accessibilityFaults(page)) {
              faults.push(`${width} px, ${state}: ${fault}`);
            }
            if (state !== "opened") {
              const name = `quern-walks-${width}-${theme}-${state.replace(/ /g, "-")}`;
              const steps = await page.$("#steps");
              await steps.screenshot({ path: besidePage(`${name}-${browserName}.png`) });
            }
          }
          await page.$$eval("#steps .walk", (walks) =>
            walks.forEach((w) => w.querySelectorAll(".walk-buttons button")[3].click()),
          );
        }
        assert.deepEqual(faults, []);
        await page.close();
      } finally {
        if (themed !== browser) await themed.close();
      }
    });
  }
});
