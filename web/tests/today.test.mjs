// Beside today's processors, in a real browser (QUERN_BROWSER): the two's complement words and
// results held to the script's BigInt, which wraps as a processor does, and the rounded floats
// to Math.fround, which rounds to the nearest, ties to even; the view shows them beside Quern's
// own, and axe-core finds nothing in it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  WAIT,
  accessibilityFaults,
  besidePage,
  browserName,
  call,
  openPage,
  startBrowser,
  waitForState,
} from "./browser.mjs";
import * as reference from "./reference.mjs";

let browser;
before(async () => (browser = await startBrowser()));
after(async () => browser?.close());

const INT_MIN = -2147483648;
// The table: first encounters, wraps, the lowest integer, floats that must round.
const PAIRS = [
  [0, -1],
  [-1, 1],
  [1, 0],
  [5, 3],
  [-7, 12],
  [2147483647, 1],
  [INT_MIN, 5],
  [INT_MIN, -1],
  [16777217, 0],
  [16777219, 0],
  [2147483647, 2147483647],
  [2147483647, 0],
];

const letters = (bits) => bits.replace(/0/g, "F").replace(/1/g, "T");
// A value as 32 flags of two's complement, and whether it had to wrap to fit them.
const twos = (exact) => {
  const kept = BigInt.asIntN(32, exact);
  return {
    word: letters(BigInt.asUintN(32, exact).toString(2).padStart(32, "0")),
    value: Number(kept),
    overflowed: kept !== exact,
  };
};
// Quern's result rounded to the nearest, with the sign Quern's word has.
function rounded(x) {
  const view = new DataView(new ArrayBuffer(4));
  const magnitude = Math.fround(x.magnitude);
  view.setFloat32(0, magnitude);
  const bits = letters(view.getUint32(0).toString(2).padStart(32, "0"));
  const truncated = reference.real(x).patternValue ?? 0;
  return {
    pattern: (x.negative ? "T" : "F") + bits.slice(1),
    value: magnitude === 0 ? 0 : x.negative ? -magnitude : magnitude,
    error: magnitude - Math.abs(truncated),
  };
}

// What the page must show for a pair, each number and result both ways.
function expected(a, b) {
  const [x, y] = [reference.of(a), reference.of(b)];
  const quern = {
    sum: reference.add(x, y).result,
    difference: reference.add(x, reference.inverted(y)).result,
    product: reference.multiply(x, y).result,
  };
  const [A, B] = [BigInt(a), BigInt(b)];
  const today = { sum: twos(A + B), difference: twos(A - B), product: twos(A * B) };
  return { x, y, quern, today, words: [twos(A).word, twos(B).word] };
}

describe("today's processors, in quern.steps", () => {
  test("two's complement to BigInt, rounded floats to Math.fround", async () => {
    const { page } = await openPage(browser.context, { hash: "#script" });
    for (const [a, b] of PAIRS) {
      const { value: all } = await call(page, "steps", a, b);
      const want = expected(a, b);
      const today = all.today;
      assert.deepEqual(today.words, want.words, `${a} and ${b}`);
      assert.deepEqual(today.values, [a, b]);
      for (const kind of ["sum", "difference", "product"]) {
        const { word, value, overflowed } = today[kind];
        assert.deepEqual({ word, value, overflowed }, want.today[kind], `${a}, ${b}: ${kind}`);
        const { pattern, value: real, error } = today[`${kind}Real`];
        assert.deepEqual(
          { pattern, value: real, error },
          rounded(want.quern[kind]),
          `${a}, ${b}: ${kind} rounded`,
        );
      }
      // The difference's adder adds the second word inverted, with 1 carried in.
      assert.equal(today.difference.carries[31], "T");
      assert.equal(today.sum.carries[31], "F");
    }
    await page.close();
  });
});

// A person's run of the pair, ended, every view beside today's processors open.
async function runPair(page, first, second) {
  await waitForState(page, "Waiting");
  for (const line of [String(first), String(second), ""]) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
  }
  await waitForState(page, "Finished");
  await page.$$eval("details.beside", (all) => all.forEach((details) => (details.open = true)));
}

// Each view as the page shows it: its rows (label, number, flags, the positions marked as
// differing) and its sentences, with the numbers they say.
const viewsOf = (page) =>
  page.$$eval("details.beside", (views) =>
    views.map((view) => ({
      rows: [...view.querySelectorAll("p.label")].map((label) => {
        const flags = label.nextElementSibling.querySelectorAll("li");
        return {
          label: label.firstChild.textContent,
          value: Number(label.querySelector("data").value),
          word: [...flags].map((li) => li.querySelector(".bit").textContent).join(""),
          differs: [...flags]
            .filter((li) => li.matches(".differs"))
            .map((li) => li.dataset.position),
        };
      }),
      say: [...view.querySelectorAll(":scope > p:not(.label)")].map((p) => p.textContent),
      numbers: [...view.querySelectorAll(":scope > p:not(.label) data")].map((d) => [
        d.dataset.is,
        Number(d.value),
      ]),
    })),
  );

// The positions where two words part.
const parting = (one, other) =>
  [...one].flatMap((letter, i) => (letter === other[i] ? [] : [String(i + 1)]));

describe("the view beside today's processors", () => {
  const SHOWN = [
    [-7, 12],
    [16777219, 0],
    [2147483647, 0],
    [2147483647, 1],
    [INT_MIN, 5],
    [65536, -32768],
  ];
  test("shows each number and result both ways, the differing flags marked", async () => {
    const { page } = await openPage(browser.context);
    for (const [i, [a, b]] of SHOWN.entries()) {
      if (i > 0) await page.click("#again");
      await runPair(page, a, b);
      const want = expected(a, b);
      const views = await viewsOf(page);
      assert.equal(views.length, 5);
      const rows = [
        // The numbers: the word Quern makes of each, and the processors' own.
        ...[want.x, want.y].map((x, n) => [
          [reference.word(x), reference.valueOf(x)],
          [want.words[n], [a, b][n]],
        ]),
        ...["sum", "difference", "product"].map((kind) => {
          const result = want.quern[kind];
          const real = reference.real(result);
          return [
            [reference.word(result), reference.valueOf(result)],
            [want.today[kind].word, want.today[kind].value],
            [real.pattern, real.patternValue ?? 0],
            [rounded(result).pattern, rounded(result).value],
          ];
        }),
      ];
      for (const [v, view] of views.entries()) {
        const shown = view.rows.map((row) => [row.word, row.value]);
        assert.deepEqual(shown, rows[v], `${a}, ${b}: view ${v + 1}`);
        for (const [r, row] of view.rows.entries()) {
          const other = view.rows[r % 2 === 0 ? r + 1 : r - 1];
          assert.deepEqual(row.differs, parting(row.word, other.word), `${a}, ${b}: ${row.label}`);
        }
      }
      // Each float's sentence says what truncation gave away, where it gave any.
      for (const [k, kind] of ["sum", "difference", "product"].entries()) {
        const error = rounded(want.quern[kind]).error;
        const said = views[2 + k].numbers.filter(([is]) => is === "error").map(([, n]) => n);
        assert.deepEqual(said, error === 0 ? [] : [error], `${a}, ${b}: ${kind}'s error`);
      }
      if (a === -7) {
        // -7 both ways, and the product -84 both ways.
        assert.deepEqual(views[0].rows[0].word, "T" + "F".repeat(28) + "TTT");
        assert.deepEqual(views[0].rows[1].word, "T".repeat(29) + "FFT");
        assert.match(views[0].say[0], /magnitude is inverted, plus 1/);
        assert.deepEqual(
          views[4].rows.slice(0, 2).map((row) => row.value),
          [-84, -84],
        );
      }
      if (a === 16777219) {
        assert.deepEqual(
          views[2].rows.slice(2).map((row) => row.value),
          [16777218, 16777220],
        );
        assert.match(views[2].say[1], /exactly half .* the one above/);
      }
      if (a === 2147483647 && b === 0) {
        assert.deepEqual(
          views[2].rows.slice(2).map((row) => row.value),
          [2147483520, 2147483648],
        );
        assert.match(views[2].say[1], /more than half .* stands 128 nearer zero/);
        await page.setViewport({ width: 1280, height: 800 });
        await page.screenshot({
          path: besidePage(`quern-beside-${browserName}.png`),
          fullPage: true,
        });
      }
      if (b === 1) assert.match(views[2].say[0], /low 31 flags\. Today .* wraps around/);
      if (a === INT_MIN) {
        assert.match(
          views[0].say[0],
          /negative zero, 0\. Today the same flags are the lowest number/,
        );
        assert.deepEqual(views[0].numbers, [["today", INT_MIN]]);
      }
    }
    await page.close();
  });

  for (const theme of ["light", "dark"]) {
    test(`axe-core finds nothing in it, ${theme}, 1280 and 360 px`, async () => {
      const themed = theme === "dark" ? await startBrowser({ dark: true }) : browser;
      try {
        for (const width of [1280, 360]) {
          const { page } = await openPage(themed.context);
          await page.setViewport({ width, height: 800 });
          // A negative number, a sum that rounds up, a difference and a product that wrap.
          await runPair(page, -7, 2147483647);
          const faults = await accessibilityFaults(page);
          if (width === 360) {
            await page.screenshot({
              path: besidePage(`quern-beside-${theme}-${browserName}.png`),
              fullPage: true,
            });
          }
          await page.close();
          assert.deepEqual(faults, [], `${width} px, ${theme}`);
        }
      } finally {
        if (themed !== browser) await themed.close();
      }
    });
  }
});

describe("the walk of today's sum", () => {
  // The carries of adding two words as a processor does: position K holds the carry into it.
  const carriesOf = (a, b) => {
    const [ua, ub] = [a, b].map((v) => BigInt.asUintN(32, BigInt(v)));
    let flags = "";
    for (let k = 1; k <= 32; ++k) {
      const below = 1n << BigInt(32 - k);
      flags += (ua % below) + (ub % below) >= below ? "T" : "F";
    }
    return { flags, out: ua + ub >= 1n << 32n };
  };

  test("beside the sum, in columns: the words, the carries, the sum, whether it fits", async () => {
    const { page } = await openPage(browser.context);
    for (const [i, [a, b]] of [
      [2147483647, 1],
      [-7, 12],
      [INT_MIN, -1],
      [5, 3],
    ].entries()) {
      if (i > 0) await page.click("#again");
      await runPair(page, a, b);
      const shown = await page.$$eval("details.beside", (views) => {
        const walk = views[2].querySelector(".walk"); // under the sum
        [...walk.querySelectorAll("button")]
          .find((b) => b.textContent === "Show all steps")
          .click();
        const text = (cell) => cell?.firstChild?.textContent ?? "";
        return {
          name: walk.getAttribute("aria-label"),
          rows: [...walk.querySelectorAll("table.grid tbody tr")].map((tr) => [
            tr.querySelector("th").textContent,
            [...tr.querySelectorAll("td:not(.out)")].map(text).join(""),
            text(tr.querySelector("td.out")),
          ]),
          last: walk.querySelector("li:last-child p").textContent,
          result: walk.querySelector("li:last-child data[data-is=result]").value,
        };
      });
      const sum = twos(BigInt(a) + BigInt(b));
      const carries = carriesOf(a, b);
      assert.equal(shown.name, "Walk through the sum in two's complement");
      assert.deepEqual(
        shown.rows,
        [
          ["Carries", carries.flags, ""],
          ["First number", twos(BigInt(a)).word, ""],
          ["Second number", twos(BigInt(b)).word, ""],
          ["Sum", sum.word, carries.out ? "T" : ""],
        ],
        `${a} + ${b}`,
      );
      assert.equal(Number(shown.result), sum.value);
      assert.match(shown.last, sum.overflowed ? /they differ, so the sum does not fit/ : /fits/);
      if (a === 2147483647) {
        assert.match(shown.last, /carry into the sign is T and the carry out of it is F/);
      }
    }
    await page.close();
  });
});

describe("practice beside today's processors", () => {
  test("asks for two's complement results and rounded floats, named in the link", async () => {
    const kinds = ["sum", "difference", "product"];
    const ask = [...kinds.map((k) => `${k}-twos`), ...kinds.map((k) => `${k}-rounded-float`)];
    const { page } = await openPage(browser.context, {
      hash: `#practice=2147483647,1&ask=${ask.join(",")}`,
    });
    await page.waitForFunction(() => document.getElementById("practice-pair").textContent, WAIT);
    const labels = await page.$$eval("#practice-kinds label", (all) =>
      all.map((l) => l.textContent),
    );
    assert.deepEqual(labels, [
      ...kinds.map((k) => `the ${k} in two's complement`),
      ...kinds.map((k) => `the ${k} as a rounded float`),
    ]);
    const want = expected(2147483647, 1);
    const words = [
      ...kinds.map((k) => want.today[k].word),
      ...kinds.map((k) => rounded(want.quern[k]).pattern),
    ];
    for (const [i, kind] of ask.entries()) {
      await page.click(`#kind-${kind}`);
      const bits = () =>
        page.$$eval("#practice-flags .bit", (all) => all.map((b) => b.textContent));
      const shown = await bits();
      for (let p = 0; p < 32; ++p) {
        if (shown[p] !== words[i][p]) {
          await page.click(`#practice-flags button[data-position="${p + 1}"]`);
        }
      }
      await page.click("#practice-check");
      const said = () => page.$eval("#practice-said", (e) => e.textContent);
      assert.match(await said(), /^Right: /, kind);
      await page.click('#practice-flags button[data-position="1"]');
      await page.click("#practice-check");
      assert.match(await said(), /^One flag is wrong, in the sign\./, kind);
      await page.click("#practice-said p button");
      assert.match(
        await said(),
        new RegExp(`^One flag is wrong.*Position 1: should be ${words[i][0]}`),
      );
      await page.click("#practice-said li button");
      assert.match(await page.$eval("#practice-help", (e) => e.textContent), /Step \d+ of \d+/);
    }
    await page.click("#practice-show");
    assert.deepEqual(await accessibilityFaults(page), []);
    await page.click("#practice-builder summary");
    // The builder starts with the link's six results; the teacher takes two out.
    await page.click("#ask-sum-twos");
    await page.click("#ask-product-twos");
    await page.click("#make-link");
    const link = await page.$eval("#link", (input) => input.value);
    assert.match(
      link,
      /&ask=difference-twos,sum-rounded-float,difference-rounded-float,product-rounded-float$/,
    );
    await page.close();
  });
});
