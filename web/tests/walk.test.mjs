// The walks through the machine's steps, in a real browser (QUERN_BROWSER), held to an
// independent reference: every number a step says and every flag it shows must be what the
// reference works out for the same pair; and a walk goes step by step by its buttons and keys.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  accessibilityFaults,
  besidePage,
  browserName,
  openPage,
  startBrowser,
  waitForState,
} from "./browser.mjs";
import * as reference from "./reference.mjs";

let browser;
before(async () => (browser = await startBrowser()));
after(async () => browser?.close());

// A person's run of the pair, ended; the page, with every walk's steps shown all at once.
async function runPair(page, first, second) {
  await waitForState(page, "Waiting");
  for (const line of [String(first), String(second), ""]) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
  }
  await waitForState(page, "Finished");
}

// Each walk's steps as the page shows them: the title, the sentence, the numbers said (what
// each is, and its value), and the flags each row shows, by position.
function walksOf(page) {
  return page.$$eval("#steps details", (blocks) =>
    blocks.map((details) => {
      details.open = true;
      return [...details.querySelectorAll(".walk")].map((walk) => {
        walk.querySelectorAll("button")[2].click(); // Show all steps
        return [...walk.querySelectorAll(".walk-step")].map((step) => ({
          title: step.querySelector("h5").textContent,
          say: step.querySelector("h5 + p").textContent,
          numbers: [...step.querySelectorAll("h5 data, h5 + p data")].map((data) => ({
            is: data.dataset.is,
            value: data.value,
          })),
          rows: [...step.querySelectorAll("p.label")].map((label) => ({
            label: label.textContent,
            flags: [...label.nextElementSibling.querySelectorAll("li[data-position]")].map((li) => [
              Number(li.dataset.position),
              li.querySelector(".bit").textContent,
            ]),
          })),
        }));
      });
    }),
  );
}

// What each number and row of an add's walk must be, by the reference.
function addExpectations(x, y, sum, { first, second } = {}) {
  const numbers = {
    magnitude: [x.magnitude, y.magnitude],
    result: [reference.valueOf(sum.result)],
    "first value": [first],
    "second value": [second],
    "second operand": [reference.valueOf(y)],
  };
  const rows = {
    "First number": reference.word(x),
    "Second number": reference.word(y),
    "Second number, its sign inverted": reference.word(y),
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
      "First number, the larger": reference.word(x),
      "Second number, the larger": reference.word(y),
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
    rows: { "The result": reference.word(x), "As a float": real.pattern },
  };
}

// Every number said and every flag shown in the walk, checked; a product step's by its own
// multiplier position.
function check(walk, { numbers, rows }, where, stepOf = () => null) {
  for (const step of walk) {
    const trace = `${where}, ${step.title}`;
    const own = stepOf(step) ?? {};
    for (const { is, value } of step.numbers) {
      if (is === "position") {
        assert.ok(Number(value) >= 1 && Number(value) <= 32, trace);
        continue;
      }
      const allowed = own.numbers?.[is] ?? numbers[is];
      assert.ok(allowed, `${trace}: a number said as ${is}`);
      assert.ok(allowed.map(String).includes(value), `${trace}: ${is} ${value}, not ${allowed}`);
    }
    for (const { label, flags } of step.rows) {
      const expected = own.rows?.[label] ?? rows[label];
      assert.ok(expected, `${trace}: a row ${label}`);
      for (const [position, letter] of flags) {
        assert.equal(letter, expected[position - 1], `${trace}: ${label} at ${position}`);
      }
    }
  }
}

const PAIRS = [
  [5, 3],
  [-7, 12],
  [6, 7],
  [2147483647, 2147483647],
  [0, -5],
  [-2147483648, 5],
  [7, 7],
];

describe("the walks", () => {
  for (const [first, second] of PAIRS) {
    test(`${first} and ${second}: every number and flag is the reference's`, async () => {
      const { page } = await openPage(browser.context);
      await runPair(page, first, second);
      const [[sumWalk, sumReal], [differenceWalk, differenceReal], [productWalk, productReal]] =
        await walksOf(page);
      const x = reference.of(first);
      const y = reference.of(second);
      // -2147483648 is read as negative zero: the word the run holds.
      if (first === -2147483648) x.magnitude = 0;
      const sum = reference.add(x, y);
      check(sumWalk, addExpectations(x, y, sum), "the sum");
      check(sumReal, realExpectations(sum.result), "the sum as a float");
      const y2 = reference.inverted(y);
      const difference = reference.add(x, y2);
      check(
        differenceWalk,
        addExpectations(x, y2, difference, {
          first: reference.valueOf(x),
          second: reference.valueOf(y),
        }),
        "the difference",
      );
      check(differenceReal, realExpectations(difference.result), "the difference as a float");
      const product = reference.multiply(x, y);
      // The reference's step that a walk's step stands for, by the multiplier's position.
      const ownStep = (step) =>
        product.steps.get(Number(step.title.match(/Position (\d+): T$/)?.[1]));
      const productStep = (step) => {
        const own = ownStep(step);
        if (!own) return null;
        return {
          numbers: {
            partial: [own.partial],
            "running sum before": [own.before],
            "running sum after": [own.after],
            lost: [own.lost],
          },
          rows: {
            "First number, moved": reference.word(reference.of(own.partial)),
            "Running sum before": reference.word(reference.of(own.before)),
            "Running sum after": reference.word(reference.of(own.after)),
            Carries: own.carries,
          },
        };
      };
      check(
        productWalk,
        {
          numbers: { result: [reference.valueOf(product.result)] },
          rows: {
            "First number": reference.word(x),
            "Second number, the multiplier": reference.word(y),
            Multiplier: reference.word(y),
            Product: reference.word(product.result),
          },
        },
        "the product",
        productStep,
      );
      check(productReal, realExpectations(product.result), "the product as a float");
      // A step that says a part was lost is one the reference overflows at, and the other way.
      for (const step of productWalk) {
        const own = ownStep(step);
        if (own) assert.equal(/was lost/.test(step.say), own.overflowed, step.title);
      }
      assert.equal(/it is lost/.test(sumWalk.at(-1).say), sum.lost);
      await page.close();
    });
  }

  test("what a learner reads: running sums, a lost carry, a truncated float", async () => {
    const { page } = await openPage(browser.context);
    const said = (walk, is) =>
      walk.flatMap((step) => step.numbers.filter((n) => n.is === is).map((n) => n.value));
    await runPair(page, -7, 12);
    let walks = await walksOf(page);
    assert.deepEqual(said(walks[2][0], "running sum after"), ["28", "84"]);
    await page.click("#again");
    await runPair(page, 6, 7);
    walks = await walksOf(page);
    assert.deepEqual(said(walks[2][0], "running sum after"), ["6", "18", "42"]);
    await page.click("#again");
    await runPair(page, 2147483647, 2147483647);
    walks = await walksOf(page);
    assert.match(walks[0][0].at(-1).say, /carry out of position 2 has no place .* it is lost/);
    assert.deepEqual(said(walks[1][1], "pattern value"), []); // the difference is 0
    await page.click("#again");
    await runPair(page, 2147483647, 0);
    walks = await walksOf(page);
    assert.deepEqual(said(walks[0][1], "pattern value"), ["2147483520"]);
    await page.close();
  });

  test("a walk goes step by step, by its buttons and by the arrow keys", async () => {
    const { page, log } = await openPage(browser.context);
    await runPair(page, 5, 3);
    await page.$eval("#steps details", (details) => (details.open = true));
    const walk = await page.$("#steps details .walk");
    const shown = () =>
      walk.evaluate((w) => [
        w.querySelector("h5").textContent,
        w.querySelector("[role=status]").textContent,
        [...w.querySelectorAll("button")].map((b) => b.disabled),
      ]);
    const [title] = await shown();
    const count = Number(title.match(/^Step 1 of (\d+):/)[1]);
    assert.deepEqual((await shown()).slice(1), ["", [true, false, false]]);
    const [, next] = await walk.$$("button");
    await next.click();
    let [now, announced] = await shown();
    assert.match(now, /^Step 2 of /);
    assert.equal(announced, now); // said once, by the live line
    await walk.focus();
    await page.keyboard.press("ArrowRight");
    [now] = await shown();
    assert.match(now, /^Step 3 of /);
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft"); // not before the first
    [now] = await shown();
    assert.match(now, new RegExp(`^Step 1 of ${count}:`));
    await page.screenshot({ path: besidePage(`quern-walk-${browserName}.png`) });
    assert.deepEqual(await accessibilityFaults(page), []);
    assert.deepEqual(log, []);
    await page.close();
  });
});
